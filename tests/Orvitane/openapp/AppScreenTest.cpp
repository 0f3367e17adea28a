/*
 * Exercises the screen that hosts a running script app: the crash when it is pushed without an
 * app, the developer menu opened by a shake or a three-finger press over the app and over the
 * script error screen, the transparency of the script root view, and the status bar style while
 * the app runs and after it stops. The fixture's openApp drives the launcher through a typed
 * address and Return, so each test starts with the loopback app running. shownMenu and rootViewIn
 * then read the presented alert and the script root view back out of the UI.
 */
#include "LaunchAppTest.h"

#include "Orvitane/LauncherReactWindow.h"
#include "platform/script/Bridge.h"
#include "platform/script/ErrorScreen.h"
#include "platform/script/PresentedViewController.h"
#include "platform/script/RootView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"

using namespace openapptest;

namespace {

class AppScreenTest : public LaunchAppTest {
protected:
    // Opens the loopback app through the typed road and waits until it runs.
    void openApp() {
        showLauncher();
        typeAddress(server.baseUrl());
        ASSERT_TRUE(ui::Input::pressReturn());
        ASSERT_TRUE(waitForApp());
        advance(1);
    }
    static std::shared_ptr<ui::AlertController> shownMenu() {
        // The cast yields null both when nothing is presented and when the presented controller is
        // not an alert, so a false result covers either case.
        return std::dynamic_pointer_cast<ui::AlertController>(js::presentedViewController());
    }
    static std::shared_ptr<js::RootView> rootViewIn(const std::shared_ptr<ui::Window>& appWindow) {
        // Only the direct subviews of the root controller's view are searched. The first script
        // root view found is returned, and null if there is none.
        for (const auto& v : appWindow->rootViewController()->view()->subviews())
            if (auto root = std::dynamic_pointer_cast<js::RootView>(v))
                return root;
        return nullptr;
    }
};

using AppScreenDeathTest = AppScreenTest;

} // namespace

TEST_F(AppScreenDeathTest, AScreenOpenedWithoutAnAppEndsTheProgram) {
    showLauncher();
    auto appScreen = storyboard->instantiateViewController("BrovakApp");
    ASSERT_TRUE(std::dynamic_pointer_cast<BrovakAppViewController>(appScreen));
    // Pushing the storyboard's app screen with no app set must end the process with this message.
    // If the push returned instead and a bridge exists, the abort still ends the process but
    // without the message, so the check fails either way.
    EXPECT_DEATH(
        {
            navigation->pushViewController(appScreen, true);
            // Never reached: the host was not asked to start anything.
            if (AppRunner::instance()->getBridge())
                std::abort();
        },
        "BrovakApp not passed before starting the app");
}

TEST_F(AppScreenTest, AShakeOfTheAppWindowOpensTheDeveloperMenuOncePerShake) {
    openApp();
    auto appWindow = ui::Application::shared()->keyWindow();
    ASSERT_TRUE(std::dynamic_pointer_cast<LauncherReactWindow>(appWindow));
    EXPECT_TRUE(appWindow->canBecomeFirstResponder());
    EXPECT_FALSE(shownMenu());

    // Two rounds show that each shake presents the menu anew once Cancel has dismissed the
    // previous one. The presented-controller check shows that no second menu is stacked on the
    // first.
    for (int shake = 0; shake < 2; ++shake) {
        ASSERT_TRUE(ui::Input::shake());
        advance(0.5);
        auto menu = shownMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), "App menu");
        EXPECT_FALSE(menu->presentedViewController());
        ASSERT_TRUE(ui::Input::tapAlertAction("Cancel"));
        advance(0.5);
        EXPECT_FALSE(shownMenu());
    }

    // Other motions are not ours.
    std::static_pointer_cast<ui::Responder>(appWindow)->motionBegan(ui::EventSubtype::none, nullptr);
    advance(0.5);
    EXPECT_FALSE(shownMenu());
}

// The error screen is a window of its own over the app's: it answers the gestures as the app's does.
TEST_F(AppScreenTest, OverTheErrorScreenAShakeOrAThreeFingerPressOpensTheMenuAndReturnHomeGoesBack) {
    // The bundle logs the appRunning text and then calls a function that does not exist, so the
    // script fails after starting and the bridge shows its error screen.
    server.answer("/n/index.bundle", 200,
                  std::string("console.log('") + appRunning + "');\nundefinedFunctionOnPurpose();\n");
    openApp();
    auto errorScreen = AppRunner::instance()->getBridge()->errorScreen();
    ASSERT_TRUE(pumpUntil([&] { return errorScreen->isShowing(); }));
    // The error screen's window must be the key window for the gestures to reach it.
    ASSERT_EQ(ui::Application::shared()->keyWindow(), errorScreen->window());

    ASSERT_TRUE(ui::Input::shake());
    advance(0.5);
    ASSERT_TRUE(shownMenu());
    EXPECT_EQ(shownMenu()->title(), "App menu");
    ASSERT_TRUE(ui::Input::tapAlertAction("Cancel"));
    advance(0.5);
    EXPECT_FALSE(shownMenu());
    EXPECT_TRUE(errorScreen->isShowing());

    // The three fingers are held for a second before lifting, and the menu is checked only after
    // the lift.
    ASSERT_TRUE(ui::Input::threeFingerPress());
    advance(1);
    ui::Input::lift();
    advance(0.5);
    ASSERT_TRUE(shownMenu());
    ASSERT_TRUE(ui::Input::tapAlertAction("Return To Homescreen"));
    advance(1);
    EXPECT_FALSE(errorScreen->isShowing());
    // Returning home tears down the bridge and gives the key window back to the launcher.
    EXPECT_FALSE(AppRunner::instance()->getBridge());
    EXPECT_EQ(ui::Application::shared()->keyWindow(), window);
    EXPECT_FALSE(appScreenOnTop());
}

TEST_F(AppScreenTest, TheScriptRootViewIsTransparentInItsWindowAndAfterLeavingIt) {
    openApp();
    auto appWindow = ui::Application::shared()->keyWindow();
    auto root = rootViewIn(appWindow);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->backgroundColor(), ui::Color::white(0, 0));
    // The loading screen stays behind it.
    EXPECT_TRUE(ui::Input::find("loading_screen"));

    // The red set here does not survive stopping: the root view leaves its window and is back to
    // transparent.
    root->setBackgroundColor(ui::Color::red());
    AppRunner::instance()->stop();
    EXPECT_FALSE(root->window());
    EXPECT_EQ(root->backgroundColor(), ui::Color::white(0, 0));
}

TEST_F(AppScreenTest, ClosingTheAppPopsTheScreenWithAnimationAndLightensTheStatusBar) {
    openApp();
    EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::darkContent);
    // The style turns light as soon as stop is called, while the pop slide is still running. Only
    // after the transition duration is the app screen off the stack and the runner's delegate
    // cleared.
    AppRunner::instance()->stop();
    // Popped with the slide: still on top until it ends.
    EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::lightContent);
    EXPECT_TRUE(navigation->isTransitioning());
    advance(ui::NavigationController::standardTransitionDuration);
    EXPECT_FALSE(appScreenOnTop());
    EXPECT_FALSE(AppRunner::instance()->delegate);

    // Dark content from version 13.0 on, the default style before it.
    const struct {
        // 12.9 and 13.0 straddle the version at which the style changes.
        const char* version;
        ui::StatusBarStyle style;
    } cases[] = {{"12.4", ui::StatusBarStyle::defaultStyle},
                 {"12.9", ui::StatusBarStyle::defaultStyle},
                 {"13.0", ui::StatusBarStyle::darkContent},
                 {"13.1", ui::StatusBarStyle::darkContent}};
    // The device's version is saved so it can be put back after the cases. Each case relaunches
    // with Go from the address the launcher's field still holds from openApp.
    const std::string shipped = ui::Device::current()->systemVersion();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ui::Device::current()->setSystemVersion(c.version);
        oslog::ConsoleLog::clear();
        ASSERT_TRUE(ui::Input::tap("go_button"));
        ASSERT_TRUE(waitForApp());
        advance(1);
        EXPECT_EQ(ui::Application::shared()->statusBarStyle(), c.style);
        AppRunner::instance()->stop();
        advance(1);
        EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::lightContent);
    }
    ui::Device::current()->setSystemVersion(shipped);
}
