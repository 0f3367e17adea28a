/*
 * Tests the launch tutorial: a host screen with skip and next buttons around a pager of three
 * storyboard pages, fed by a data source. SetUp launches with no stored flag, so the tutorial is
 * the root, and finds the pager among the host's child controllers. The helpers read the shown
 * page's storyboard identifier, whether skip is visible, and the title of next. The tests drive
 * the pager by taps and swipes, and check that the buttons follow the page, that finishing or
 * skipping stores the flag as false and presents the start screen, and that the data source serves
 * only its three pages.
 */
#include "Orvitane/Launch/LaunchTutorialViewController.h"
#include "Orvitane/OpenApp/OpenAppViewController.h"
#include "Orvitane/Tutorial/TutorialDataSource.h"
#include "Orvitane/Tutorial/TutorialPageViewController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "tests/Orvitane/launcher/LauncherTest.h"

#include <gtest/gtest.h>

namespace {

class TutorialTest : public launchertest::LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        ASSERT_TRUE(launch());
        host = rootAs<LaunchTutorialViewController>();
        ASSERT_TRUE(host);
        // If the host had several pager children, the last one found would be kept.
        for (const auto& child : host->children())
            if (auto p = std::dynamic_pointer_cast<TutorialPageViewController>(child))
                pager = p;
        ASSERT_TRUE(pager);
        // Tests dereference the data source, so it must be set.
        ASSERT_TRUE(pager->tutorialDataSource);
    }

    std::string shownPage() const {
        // Reads "none" when no page is shown or the shown page has no storyboard identifier.
        auto page = pager->viewControllers().empty() ? nullptr : pager->viewControllers().front();
        return page && page->storyboardIdentifier() ? *page->storyboardIdentifier() : "none";
    }
    bool skipShown() const { return !host->skipButton.lock()->isHidden(); }
    std::string nextTitle() const { return host->nextButton.lock()->currentTitle().value_or(""); }
    // The start screen, once the tutorial has moved on to it.
    std::shared_ptr<OpenAppViewController> startScreen() const {
        // The tutorial presents a navigation controller whose top is the start screen. Anything
        // else gives null.
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(host->presentedViewController());
        return nav ? std::dynamic_pointer_cast<OpenAppViewController>(nav->topViewController()) : nullptr;
    }

    std::shared_ptr<LaunchTutorialViewController> host;
    std::shared_ptr<TutorialPageViewController> pager;
};

} // namespace

TEST_F(TutorialTest, NextNextGotItEndsOnTheStartScreenAndTheNextStartBeginsThere) {
    auto& source = *pager->tutorialDataSource;
    // There are three pages, and the pager starts at index 0.
    EXPECT_EQ(source.presentationCount(*pager), 3);
    EXPECT_EQ(source.presentationIndex(*pager), 0);
    EXPECT_EQ(shownPage(), "Tutorial1");
    EXPECT_TRUE(skipShown());
    EXPECT_EQ(nextTitle(), "Next");

    ASSERT_TRUE(ui::Input::tap("next_button"));
    advance(0.5);
    EXPECT_EQ(shownPage(), "Tutorial2");
    EXPECT_TRUE(skipShown());
    EXPECT_EQ(nextTitle(), "Next");
    EXPECT_EQ(pager->pageControl()->currentPage(), 1);

    // Tapping by the title "Next" reaches the same button as next_button.
    ASSERT_TRUE(ui::Input::tap("Next"));
    advance(0.5);
    EXPECT_EQ(shownPage(), "Tutorial3");
    // On the last page skip is hidden, next reads "Got it!", and a tap on "Skip" finds nothing.
    // The flag is still unstored.
    EXPECT_FALSE(skipShown());
    EXPECT_EQ(nextTitle(), "Got it!");
    EXPECT_FALSE(ui::Input::tap("Skip"));
    EXPECT_FALSE(storedFlag());

    ASSERT_TRUE(ui::Input::tap("Got it!"));
    advance(1);
    // Finishing stores false, so the next launch skips the tutorial.
    EXPECT_EQ(storedFlag(), nlohmann::json(false));
    auto start = startScreen();
    ASSERT_TRUE(start);
    EXPECT_TRUE(ui::Input::find("start_app_name"));

    // The next start of the program, with the same home.
    ASSERT_TRUE(launch());
    auto nav = rootAs<ui::NavigationController>();
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<OpenAppViewController>(nav->topViewController()));
    EXPECT_FALSE(ui::Input::find("skip_button"));
}

TEST_F(TutorialTest, SkipOnTheFirstPageEndsAtOnce) {
    auto& source = *pager->tutorialDataSource;
    ASSERT_TRUE(ui::Input::tap("skip_button"));
    advance(1);
    EXPECT_EQ(storedFlag(), nlohmann::json(false));
    ASSERT_TRUE(startScreen());
    // Skipping from the first page never loads the views of pages 2 and 3.
    EXPECT_FALSE(source.viewControllerAt(1)->isViewLoaded());
    EXPECT_FALSE(source.viewControllerAt(2)->isViewLoaded());
}

TEST_F(TutorialTest, SwipesUpdateTheButtonsAsTheyBeginAndWhenAbandoned) {
    // The first argument is the direction, with true meaning forward. The second is whether the
    // swipe completes. A swipe with no page in that direction returns false.
    EXPECT_FALSE(ui::Input::swipePage(false, true)); // nothing before the first page
    ASSERT_TRUE(ui::Input::swipePage(true, true));
    EXPECT_EQ(shownPage(), "Tutorial2");
    EXPECT_TRUE(skipShown());

    // Towards the last page: the buttons change as the swipe begins ...
    ASSERT_TRUE(pager->beginSwipe(ui::PageViewControllerNavigationDirection::forward));
    EXPECT_FALSE(skipShown());
    EXPECT_EQ(nextTitle(), "Got it!");
    // ... and change back when it is abandoned.
    pager->finishSwipe(false);
    EXPECT_EQ(shownPage(), "Tutorial2");
    EXPECT_TRUE(skipShown());
    EXPECT_EQ(nextTitle(), "Next");

    // An abandoned swipe by finger, then a whole one; the last page has nothing after it.
    EXPECT_TRUE(ui::Input::swipePage(true, false));
    EXPECT_EQ(shownPage(), "Tutorial2");
    EXPECT_EQ(nextTitle(), "Next");
    ASSERT_TRUE(ui::Input::swipePage(true, true));
    EXPECT_EQ(shownPage(), "Tutorial3");
    EXPECT_EQ(nextTitle(), "Got it!");
    // Nothing follows the last page, so a forward swipe there fails.
    EXPECT_FALSE(ui::Input::swipePage(true, true));
    ASSERT_TRUE(ui::Input::swipePage(false, true));
    EXPECT_EQ(shownPage(), "Tutorial2");
    EXPECT_TRUE(skipShown());
    EXPECT_EQ(nextTitle(), "Next");
    // Swiping, whole or abandoned, never stores the flag.
    EXPECT_FALSE(storedFlag());
}

TEST_F(TutorialTest, TheDataSourceKnowsOnlyItsThreePages) {
    auto& source = *pager->tutorialDataSource;
    auto first = source.viewControllerAt(0), last = source.viewControllerAt(2);
    // Indexes -1 and 3, outside the three pages, give null, as do the neighbours beyond either
    // end.
    EXPECT_FALSE(source.viewControllerAt(-1));
    EXPECT_FALSE(source.viewControllerAt(3));
    EXPECT_FALSE(source.viewControllerBefore(*pager, first));
    EXPECT_FALSE(source.viewControllerAfter(*pager, last));
    EXPECT_EQ(source.viewControllerAfter(*pager, first), source.viewControllerAt(1));
    EXPECT_EQ(source.viewControllerAt(0), first); // the same screens for the life of the source
    auto stranger = ui::ViewController::create();
    // A controller the source does not hold has no next page, and it is not the last page.
    EXPECT_FALSE(source.viewControllerAfter(*pager, stranger));
    EXPECT_FALSE(pager->isLast(stranger));
    EXPECT_TRUE(pager->isLast(last));
}

TEST_F(TutorialTest, PageDotsAreGreyWithAWhiteCurrentDotAndThePagesReachUnderThem) {
    auto dots = pager->pageControl();
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->pageIndicatorTintColor(), ui::Color::gray());
    EXPECT_EQ(dots->currentPageIndicatorTintColor(), ui::Color::white());
    EXPECT_EQ(dots->backgroundColor(), ui::Color::clear());
    // The scroll view fills the whole pager view, so the pages reach under the dots. The dots are
    // the last subview, so they draw on top.
    EXPECT_EQ(pager->scrollView()->frame(), pager->view()->bounds());
    EXPECT_EQ(pager->view()->subviews().back(), dots);
}
