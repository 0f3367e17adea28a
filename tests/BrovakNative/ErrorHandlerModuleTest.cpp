/*
 * Checks NativeErrorHandler on its three paths, each of which logs exactly one "Received JS
 * exception: <message>" console line. With a running app, a script's report shows the bridge's
 * error screen with the message and the stack as given. Without a bridge, an "Error" alert is
 * presented on the launcher window's root screen, with one "Close App" action that ends the
 * process with status 0. With no root screen or no window, nothing is shown.
 */
#include "BrovakNative/ErrorHandler/NativeErrorHandler.h"
#include "platform/script/Bridge.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "tests/BrovakNative/HostTest.h"

using namespace hosttest;

class ErrorHandlerModuleTest : public HostTest {};

TEST_F(ErrorHandlerModuleTest, AReportShowsTheErrorScreenWithItsStackAndOneConsoleLine) {
    // The script goes on after reporting: "reported" must still appear.
    serveScript("/e.js", "NativeModules.NativeErrorHandler.handle('boom', [{methodName: 'f', file: 'app.js', "
                         "lineNumber: 3, column: 9}]);\nconsole.log('reported');");
    AppRunner::instance()->start(app(server.url("/e.js")));
    auto bridge = AppRunner::instance()->getBridge();
    ASSERT_TRUE(pumpUntil([&] { return bridge->errorScreen()->isShowing(); }));
    EXPECT_EQ(bridge->errorScreen()->message(), "boom");
    EXPECT_EQ(bridge->errorScreen()->stack(),
              nlohmann::json::parse(R"([{"methodName":"f","file":"app.js","lineNumber":3,"column":9}])"));
    EXPECT_EQ(consoleCount("Received JS exception: boom"), 1);
    EXPECT_TRUE(waitForConsole("reported"));
}

TEST_F(ErrorHandlerModuleTest, AnEmptyStackArrivesEmpty) {
    // An empty stack stays an empty JSON array on the screen, not null.
    serveScript("/e.js", "NativeModules.NativeErrorHandler.handle('empty', []);");
    AppRunner::instance()->start(app(server.url("/e.js")));
    auto bridge = AppRunner::instance()->getBridge();
    ASSERT_TRUE(pumpUntil([&] { return bridge->errorScreen()->isShowing(); }));
    EXPECT_EQ(bridge->errorScreen()->stack(), nlohmann::json::array());
}

TEST_F(ErrorHandlerModuleTest, WithoutABridgeAnAlertOffersOnlyToCloseTheApp) {
    // Built directly, with no app started, so the handler has no bridge to use.
    NativeErrorHandler handler;
    handler.handle("no bridge here", nlohmann::json::array());
    // The alert is presented only once the main loop runs.
    pump();
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(
        launcherWindow->rootViewController()->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "no bridge here");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "Close App");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::defaultStyle);
    EXPECT_EQ(consoleCount("Received JS exception: no bridge here"), 1);

    advance(1);
    // The terminate hook from SetUp records the status instead of ending the test process.
    alert->tapAction(alert->actions()[0]);
    advance(1);
    EXPECT_EQ(terminatedWith, 0);
}

// The root screen is removed first and then the window, so each report meets one of the missing
// cases. Neither report presents anything, so the terminate hook never fires.
TEST_F(ErrorHandlerModuleTest, NoWindowOrNoRootScreenShowsNothingButStillLogs) {
    launcherWindow->setRootViewController(nullptr);
    NativeErrorHandler handler;
    handler.handle("nowhere to show", nlohmann::json::array());
    pump();
    launcherDelegate->setWindow(nullptr);
    handler.handle("no window", nlohmann::json::array());
    pump();
    EXPECT_EQ(consoleCount("Received JS exception: nowhere to show"), 1);
    EXPECT_EQ(consoleCount("Received JS exception: no window"), 1);
    EXPECT_FALSE(terminatedWith);
}
