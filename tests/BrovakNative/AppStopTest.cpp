#include "BrovakNative/AppPreferences.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/script/Bridge.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "tests/BrovakNative/HostTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace hosttest;

namespace {

class AppStopTest : public HostTest {
protected:
    // Starts an app whose bundle fails to load, and waits for the error screen to show.
    std::shared_ptr<js::Bridge> startBrokenApp() {
        server.answer("/broken.js", 500, "no bundle here");
        AppRunner::instance()->start(app(server.url("/broken.js")));
        auto bridge = AppRunner::instance()->getBridge();
        EXPECT_TRUE(pumpUntil([&] { return bridge->errorScreen()->isShowing(); }));
        return bridge;
    }
    void cancelMenu() {
        AppRunner::instance()->showAppMenu();
        auto sheet = shownSheet();
        ASSERT_TRUE(sheet);
        for (const auto& action : sheet->actions())
            if (action->title() == "Cancel")
                sheet->tapAction(action);
        advance(1);
        ASSERT_FALSE(shownSheet());
    }
};

} // namespace

// The menu's "Return To Homescreen" keeps the bridge it was built with, so the bridge outlives stop():
// its error screen must still go at once.
TEST_F(AppStopTest, AStoppedAppsErrorScreenGoesAlthoughItsMenuStillHoldsTheBridge) {
    AppPreferences::devMode(true);
    auto bridge = startBrokenApp();
    ASSERT_TRUE(bridge->errorScreen()->window());
    cancelMenu();
    std::weak_ptr<ui::Window> errorWindow = bridge->errorScreen()->window();

    AppRunner::instance()->stop();
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
    EXPECT_FALSE(bridge->errorScreen()->window());
    if (auto window = errorWindow.lock()) {
        EXPECT_TRUE(window->isHidden());
    }
    EXPECT_EQ(ui::Application::shared()->keyWindow(), launcherWindow);

    // A failure still on its way from the ended bridge does not bring the screen back.
    bridge->errorScreen()->showErrorMessage(std::string("late"), std::string("from a module queue"));
    pump();
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
    EXPECT_EQ(ui::Application::shared()->keyWindow(), launcherWindow);
}

// A process of its own (the test anew in a child) that exits the ordinary way, through its exit
// handlers, after stopping an app whose menu was built; an alarm turns a hang into a failure.
TEST_F(AppStopTest, AProcessThatStopsAnAppWithABuiltMenuExitsWithoutHanging) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(60);
            AppPreferences::devMode(true);
            serveScript("/app.js", "console.log('loaded');");
            AppRunner::instance()->start(app(server.url("/app.js")));
            if (!waitForConsole("loaded"))
                std::_Exit(2);
            AppRunner::instance()->showAppMenu();
            advance(1);
            AppRunner::instance()->stop();
            pump();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// stop() switches a shown inspector off once, while the bridge it belongs to still lives.
TEST_F(AppStopTest, TheInspectorIsSwitchedOffOnceBeforeTheBridgeIsInvalidated) {
    serveScript("/app.js", "console.log('loaded');");
    AppRunner::instance()->start(app(server.url("/app.js")));
    ASSERT_TRUE(waitForConsole("loaded"));
    auto bridge = AppRunner::instance()->getBridge();
    auto settings = bridge->devSettings();
    ASSERT_TRUE(settings);
    // As the menu's "Toggle Element Inspector" leaves it.
    AppPreferences::setElementInspector(true);
    AppRunner::instance()->toggleElementInspector();
    ASSERT_TRUE(settings->isElementInspectorShown());

    struct Toggle {
        bool shown;
        bool bridgeValid;
    };
    std::vector<Toggle> toggles;
    auto& center = fnd::NotificationCenter::defaultCenter();
    auto observer =
        center.addObserver(js::DevSettings::elementInspectorDidChangeNotification, settings.get(),
                           [&](const fnd::Notification& n) {
                               toggles.push_back({n.userInfo.value("shown", true), bridge->isValid()});
                           });
    AppRunner::instance()->stop();
    center.removeObserver(observer);

    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_FALSE(toggles[0].shown);
    EXPECT_TRUE(toggles[0].bridgeValid) << "the inspector was toggled on an invalidated bridge";
    EXPECT_FALSE(settings->isElementInspectorShown());
    EXPECT_FALSE(AppPreferences::isElementInspectorEnabled());
    EXPECT_FALSE(bridge->isValid());
}
