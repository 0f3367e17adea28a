/*
 * Drives the host's gestures and app menu through simulated touches. `startApp` serves
 * `listeningApp`, which logs each reloadWithState event and logs "loaded" once per load. The tests
 * then tap, press and lift with one to three fingers and step the manual clock with `advance`, so
 * alerts finish presenting before they are read. Menu actions are tapped by the identifier strings
 * the tests pass. Three-finger gestures act only when the app was started with gestures on, and
 * the developer menu entries are used after `devMode(true)`.
 */
#include "BrovakNative/AppPreferences.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/script/Bridge.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "tests/BrovakNative/HostTest.h"

#include <filesystem>

using namespace hosttest;

namespace {

// "loaded" is logged on every load, so counting it counts reloads.
const char* listeningApp = R"JS(
    new NativeEventEmitter(NativeModules.NativeReloadHandler).addListener('reloadWithState', function (body) {
        console.log('reloadWithState ' + JSON.stringify(body));
    });
    console.log('loaded');
)JS";

class GestureAndInputTest : public HostTest {
protected:
    // Points the stored app URL at the test server before starting, then waits for the first load.
    void startApp(bool gestures = true) {
        AppPreferences::setAppUrl(server.baseUrl());
        AppRunner::instance()->start(app(serveScript("/app.js", listeningApp), std::nullopt, gestures));
        ASSERT_TRUE(waitForConsole("loaded"));
    }
    // The middle of the main screen's bounds, used as the touch point.
    static ui::Point centre() {
        auto b = ui::Screen::main()->bounds();
        return {b.size.width / 2, b.size.height / 2};
    }
};

} // namespace

TEST_F(GestureAndInputTest, AThreeFingerTapAsksTheScriptsToReloadWithTheirStateOnce) {
    startApp();
    ASSERT_TRUE(ui::Input::threeFingerTap());
    ASSERT_TRUE(waitForConsole("reloadWithState null"));
    advance(1);
    // A second second on the clock brings no repeat: one tap asks once.
    EXPECT_EQ(consoleCount("reloadWithState null"), 1);
    // One finger is a plain tap, not the gesture.
    ASSERT_TRUE(ui::Input::tapAt(centre(), 1));
    advance(1);
    pump();
    EXPECT_EQ(consoleCount("reloadWithState null"), 1);
}

TEST_F(GestureAndInputTest, AThreeFingerLongPressOpensTheMenuOnlyWhenTheFingersLift) {
    startApp();
    ASSERT_TRUE(ui::Input::threeFingerPress());
    // Even after two seconds of holding, the menu waits for the fingers to lift.
    advance(2);
    EXPECT_FALSE(topAlert());
    ui::Input::lift();
    advance(1);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "App menu");
}

TEST_F(GestureAndInputTest, OneOrTwoFingerLongPressesDoNothing) {
    startApp();
    for (int fingers : {1, 2}) {
        ASSERT_TRUE(ui::Input::longPress(centre(), fingers, 2));
        advance(1);
        EXPECT_FALSE(topAlert()) << fingers << " fingers";
    }
}

// Gestures are off, so neither the menu nor the reload event may appear, and the touch results are
// not asserted.
TEST_F(GestureAndInputTest, WithoutGesturesThreeFingersDoNothing) {
    startApp(false);
    ui::Input::threeFingerTap();
    ui::Input::threeFingerPress();
    advance(1);
    ui::Input::lift();
    advance(1);
    pump();
    EXPECT_FALSE(topAlert());
    EXPECT_FALSE(consoleHas("reloadWithState null"));
}

TEST_F(GestureAndInputTest, TheMenuDrivenByTouchClearsDataReloadsAndReturnsHome) {
    AppPreferences::devMode(true);
    startApp();
    // The app has no id, so its files live under files/default.
    support::TempContainer::write(container.path("Documents/files/default/old"), "o");

    ASSERT_TRUE(ui::Input::longPress(centre(), 3, 1));
    advance(1);
    ASSERT_TRUE(topAlert());
    ASSERT_TRUE(ui::Input::tapAlertAction("advanced_settings_button"));
    advance(1);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "Advance settings");
    ASSERT_TRUE(ui::Input::tapAlertAction("clear_data_button"));
    advance(1);
    // Clearing data removed the app's files folder and reloaded the app, hence the second
    // "loaded".
    EXPECT_FALSE(std::filesystem::exists(container.path("Documents/files/default")));
    ASSERT_TRUE(pumpUntil([&] { return consoleCount("loaded") == 2; }));

    ASSERT_TRUE(ui::Input::longPress(centre(), 3, 1));
    advance(1);
    ASSERT_TRUE(ui::Input::tapAlertAction("close_button"));
    advance(1);
    // Closing stops the app and gives the launcher's window back as key.
    EXPECT_FALSE(AppRunner::instance()->getBridge());
    EXPECT_FALSE(launcherWindow->isHidden());
    EXPECT_EQ(ui::Application::shared()->keyWindow(), launcherWindow);
}

TEST_F(GestureAndInputTest, BackFromTheAdvancedSheetAndCancelByTouch) {
    AppPreferences::devMode(true);
    startApp();
    ASSERT_TRUE(ui::Input::longPress(centre(), 3, 1));
    advance(1);
    auto main = topAlert();
    ASSERT_TRUE(ui::Input::tapAlertAction("advanced_settings_button"));
    advance(1);
    ASSERT_TRUE(ui::Input::tapAlertAction("Back"));
    advance(1);
    // Back returns to the very same main alert object, not a new one.
    EXPECT_EQ(topAlert(), main);
    ASSERT_TRUE(ui::Input::tapAlertAction("cancel_button"));
    advance(1);
    EXPECT_FALSE(topAlert());
    // Cancel dismisses the menu but leaves the app running.
    EXPECT_TRUE(AppRunner::instance()->getBridge());
}

TEST_F(GestureAndInputTest, InspectorAndRemoteDebuggingByTouchThenADelegateLessClose) {
    // The packager is the test's own, which refuses the bundle: nothing else on the machine that may
    // hold the default port answers for it.
    support::LoopbackServer packager;
    packager.answer("/index.bundle", 404, "");
    // Points remote debugging at the test packager's port.
    fnd::UserDefaults::standard()->set("RemoteDebuggingPackagerPort", packager.port());
    AppPreferences::devMode(true);
    auto delegate = std::make_shared<RecordingDelegate>();
    // The recording delegate counts each close the runner reports.
    AppRunner::instance()->delegate = delegate;
    startApp();

    ASSERT_TRUE(ui::Input::longPress(centre(), 3, 1));
    advance(1);
    ASSERT_TRUE(ui::Input::tapAlertAction("toggle_inspector_button"));
    advance(1);
    EXPECT_TRUE(AppPreferences::isElementInspectorEnabled());
    EXPECT_TRUE(AppRunner::instance()->getBridge()->devSettings()->isElementInspectorShown());

    ASSERT_TRUE(ui::Input::longPress(centre(), 3, 1));
    advance(1);
    ASSERT_TRUE(ui::Input::tapAlertAction("Enable remote JS debugging"));
    advance(1);
    // The restart stopped the app (the inspector went off with it) and started it again for the packager.
    EXPECT_EQ(delegate->closed, 1);
    EXPECT_FALSE(AppPreferences::isElementInspectorEnabled());
    EXPECT_TRUE(AppPreferences::remoteDebuggingEnabled());
    auto bridge = AppRunner::instance()->getBridge();
    EXPECT_EQ(bridge->bundleURL()->port(), packager.port());
    EXPECT_TRUE(bridge->devSettings()->isDebuggingRemotely());

    // The packager refuses the bundle: the error screen says so, and once dismissed the menu closes the
    // app. Waited for as events (the request, then the screen), however slow a loaded machine is.
    ASSERT_TRUE(packager.waitForRequests("/index.bundle", 1, 60));
    ASSERT_TRUE(pumpUntil([&] { return bridge->errorScreen()->isShowing(); }, 60));
    EXPECT_NE(bridge->errorScreen()->message().find("status 404"), std::string::npos);
    advance(1);
    ASSERT_TRUE(ui::Input::tap("Dismiss"));
    advance(1);
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
    ASSERT_TRUE(ui::Input::longPress(centre(), 3, 1));
    advance(1);
    ASSERT_TRUE(topAlert());
    ASSERT_TRUE(ui::Input::tapAlertAction("close_button"));
    advance(1);
    // The close from the menu after the error does not add to the delegate's count, which stays at
    // 1.
    EXPECT_EQ(delegate->closed, 1);
    EXPECT_FALSE(launcherWindow->isHidden());
    EXPECT_EQ(ui::Application::shared()->keyWindow(), launcherWindow);
}
