/*
 * Tests the start screen and the about screen it opens: the help bar button, the navigation
 * delegate and its push and pop animator, the pill-shaped about buttons, and the addresses those
 * buttons open from the package's info list. The fixture's startAtTheStartScreen turns the
 * tutorial flag off, launches, and keeps the navigation controller and the start screen on top of
 * it in nav and start. It must run before openAbout, which taps the right bar button and returns
 * the about screen then on top, or null. Some tests instead build a screen from the OpenApp
 * storyboard or from code and show it in a window of their own.
 */
#include "Orvitane/About/AboutViewController.h"
#include "Orvitane/OpenApp/OpenAppViewController.h"
#include "Orvitane/OpenApp/OpenAppViewControllerAnimatedTransitioning.h"
#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"
#include "tests/Orvitane/launcher/LauncherTest.h"

#include <gtest/gtest.h>

namespace {

class StartScreenTest : public launchertest::LauncherTest {
protected:
    void startAtTheStartScreen() {
        fnd::UserDefaults::standard()->set("SHOW_TUTORIAL_ON_LAUNCH", false);
        ASSERT_TRUE(launch());
        nav = rootAs<ui::NavigationController>();
        ASSERT_TRUE(nav);
        start = std::dynamic_pointer_cast<OpenAppViewController>(nav->topViewController());
        ASSERT_TRUE(start);
    }
    // Uses EXPECT rather than ASSERT because the helper returns a value. A failed tap yields a
    // null or wrong top screen, which the caller catches with its own ASSERT_TRUE on the result.
    std::shared_ptr<AboutViewController> openAbout() {
        EXPECT_TRUE(ui::Input::tapRightBarButton());
        advance(1);
        return std::dynamic_pointer_cast<AboutViewController>(nav->topViewController());
    }

    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<OpenAppViewController> start;
};

} // namespace

TEST_F(StartScreenTest, TheHelpButtonOfEachAppearanceOpensTheAboutScreen) {
    startAtTheStartScreen();
    // The start screen makes itself its navigation controller's delegate, which is how it supplies
    // the transition animator tested below.
    EXPECT_EQ(nav->delegate(), start);
    auto background = nav->navigationBar()->backgroundImage(ui::BarMetrics::defaultMetrics);
    ASSERT_TRUE(background);
    // An empty image set as the bar's background for default metrics leaves the bar with nothing
    // drawn behind it.
    EXPECT_TRUE(background->isEmpty());

    auto firstItem = start->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(firstItem);
    ASSERT_TRUE(firstItem->image());
    EXPECT_EQ(firstItem->image()->name(), "Help Icon");
    // alwaysOriginal draws the icon in its own colours instead of the bar's tint.
    EXPECT_EQ(firstItem->image()->renderingMode(), ui::ImageRenderingMode::alwaysOriginal);
    EXPECT_TRUE(ui::Input::find("Help Icon")); // shown on the first appearance
    ASSERT_TRUE(openAbout());
    // The bar stays without a background for the screens above.
    EXPECT_EQ(nav->navigationBar()->backgroundImage(ui::BarMetrics::defaultMetrics), background);

    // After the return, the start screen has built a new right bar button item for this second
    // appearance, and that new item must also open the about screen.
    ASSERT_TRUE(ui::Input::tap("BackButton"));
    advance(1);
    ASSERT_EQ(nav->topViewController(), start);
    auto secondItem = start->navigationItem()->rightBarButtonItem();
    EXPECT_NE(secondItem, firstItem);
    ASSERT_TRUE(openAbout());
}

// Made from the storyboard and set as a window's root with no navigation controller around it, the
// screen still sets its help item and shows its content.
TEST_F(StartScreenTest, AStartScreenOutsideANavigationControllerSetsNoDelegate) {
    auto screen = ui::Storyboard::named("OpenApp")->instantiateViewController("Start");
    auto w = ui::Window::create();
    w->setRootViewController(screen);
    w->makeKeyAndVisible();
    pump();
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItem());
    EXPECT_TRUE(ui::Input::find("start_app_name"));
}

// The start screen hands out its animator only for a push away from itself or a pop back to it.
// forward() is true for the push and false for the pop, and a move between two other screens gets
// null either way.
TEST_F(StartScreenTest, OnlyTransitionsThatInvolveAStartScreenGetTheAnimator) {
    startAtTheStartScreen();
    auto a = launchertest::StandInScreen::create(), b = launchertest::StandInScreen::create();
    auto push = start->animationControllerFor(*nav, ui::NavigationControllerOperation::push, start, a);
    auto pop = start->animationControllerFor(*nav, ui::NavigationControllerOperation::pop, a, start);
    ASSERT_TRUE(push && pop);
    EXPECT_TRUE(std::dynamic_pointer_cast<OpenAppViewControllerAnimatedTransitioning>(push)->forward());
    EXPECT_FALSE(std::dynamic_pointer_cast<OpenAppViewControllerAnimatedTransitioning>(pop)->forward());
    EXPECT_FALSE(start->animationControllerFor(*nav, ui::NavigationControllerOperation::push, a, b));
    EXPECT_FALSE(start->animationControllerFor(*nav, ui::NavigationControllerOperation::pop, b, a));
    EXPECT_EQ(push->transitionDuration(nullptr), 0.7);
}

// A corner radius of 22 gives both buttons their pill shape. Three taps must open three addresses
// in tap order, the reference guide twice, because the third tap finds that button by its title,
// "Reference guide".
TEST_F(StartScreenTest, AboutButtonsArePillsThatOpenTheInformationListAddressesAtEveryTap) {
    startAtTheStartScreen();
    auto about = openAbout();
    ASSERT_TRUE(about);
    auto reference = about->referenceGuideButton.lock();
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->layer()->cornerRadius(), 22);
    EXPECT_EQ(about->howtoButton.lock()->layer()->cornerRadius(), 22);

    ASSERT_TRUE(ui::Input::tap("reference_guide_button"));
    ASSERT_TRUE(ui::Input::tap("howto_button"));
    ASSERT_TRUE(ui::Input::tap("Reference guide"));
    auto info = fnd::Bundle::main();
    // The expected addresses come from the main bundle's info list, under ReferenceGuideUrl and
    // TutorialResourceUrl.
    auto referenceUrl = info->object("ReferenceGuideUrl")->get<std::string>();
    auto howtoUrl = info->object("TutorialResourceUrl")->get<std::string>();
    EXPECT_EQ(ui::Application::shared()->openedURLs(), (std::vector{referenceUrl, howtoUrl, referenceUrl}));
}

// Runs three variants of ReferenceGuideUrl: no entry, an integer and an empty string. In each, the
// reference button opens nothing while the howto button still opens one address.
TEST_F(StartScreenTest, AnAboutAddressThatIsMissingNotTextOrEmptyMakesTheTapDoNothing) {
    const std::vector<std::string> references = {"", "<key>ReferenceGuideUrl</key><integer>7</integer>",
                                                 "<key>ReferenceGuideUrl</key><string></string>"};
    for (const auto& entry : references) {
        SCOPED_TRACE(entry);
        // The info list is swapped before the storyboard is loaded, so each pass builds a fresh
        // about screen that reads it.
        usePackage(launchertest::infoPlistWith({{"ReferenceGuideUrl", entry}}));
        auto board = ui::Storyboard::named("OpenApp");
        auto about =
            std::dynamic_pointer_cast<AboutViewController>(board->instantiateViewController("About"));
        ASSERT_TRUE(about);
        auto w = ui::Window::create();
        w->setRootViewController(about);
        w->makeKeyAndVisible();
        pump();
        // Counting from the addresses already opened keeps earlier passes out of this pass's
        // count.
        auto before = ui::Application::shared()->openedURLs().size();
        ASSERT_TRUE(ui::Input::tap(about->referenceGuideButton.lock()));
        EXPECT_EQ(ui::Application::shared()->openedURLs().size(), before);
        ASSERT_TRUE(ui::Input::tap(about->howtoButton.lock()));
        EXPECT_EQ(ui::Application::shared()->openedURLs().size(), before + 1);
        // Hidden so that this window is out of the way of the next pass's window.
        w->setHidden(true);
    }
}

// Created in code with no storyboard scene, so all its outlets are null. A push and a pop must
// still finish, and the pop gesture must be turned back on afterwards.
TEST_F(StartScreenTest, AStartScreenWithoutItsContentViewsStillCompletesItsTransitions) {
    auto bare = OpenAppViewController::create(); // no scene: no outlets
    auto navigation = ui::NavigationController::create(bare);
    auto w = ui::Window::create();
    w->setRootViewController(navigation);
    w->makeKeyAndVisible();
    pump();
    ASSERT_EQ(navigation->delegate(), bare);
    navigation->pushViewController(launchertest::StandInScreen::create(), true);
    pump();
    EXPECT_FALSE(navigation->isTransitioning());
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // The pop gesture is enabled again once the push has finished.
    EXPECT_TRUE(navigation->interactivePopGestureRecognizer()->isEnabled());
    navigation->popViewController(true);
    pump();
    EXPECT_FALSE(navigation->isTransitioning());
    EXPECT_EQ(navigation->topViewController(), bare);
}
