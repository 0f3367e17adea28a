/*
 * Tests for the NativeReloadHandler module as scripts reach it through the bridge, and as a test
 * calls it directly: reloads asked for from JavaScript, a reload after the app has stopped, and
 * the reloadWithState event with a listener and without one. Scripts come from the loopback
 * server, and results are read from the console.
 */
#include "BrovakNative/NativeReloadHandler/NativeReloadHandler.h"
#include "platform/script/Bridge.h"
#include "tests/BrovakNative/HostTest.h"

using namespace hosttest;

class ReloadHandlerModuleTest : public HostTest {};

// The KeyValueStore flag outlives reloads, so only the first run asks for them. Each of the two
// reload calls logs the line once, so the count is 2. The first call returns undefined to the
// script, and the script is fetched at least twice.
TEST_F(ReloadHandlerModuleTest, TwoQuickReloadsRunOneAfterTheOtherWithTwoConsoleLines) {
    // The first run asks for two reloads; a run after a reload only says so.
    serveScript("/r.js", R"JS(
        const kv = NativeModules.KeyValueStore;
        kv.getItem('reloaded').then(function (done) {
            if (done) { console.log('ran again'); return; }
            return kv.setItem('reloaded', 'yes').then(function () {
                const r = NativeModules.NativeReloadHandler.reload();
                NativeModules.NativeReloadHandler.reload();
                console.log('reload answered ' + r);
            });
        });
    )JS");
    AppRunner::instance()->start(app(server.url("/r.js")));
    ASSERT_TRUE(waitForConsole("ran again"));
    EXPECT_TRUE(pumpUntil([] { return consoleCount("Reload bundle triggered from JS") == 2; }));
    EXPECT_TRUE(consoleHas("reload answered undefined"));
    EXPECT_GE(server.requests("/r.js").size(), 2u);
}

// A handler made outside any bridge still logs the reload line once, but after pumping no bridge
// has been started.
TEST_F(ReloadHandlerModuleTest, AReloadThatComesAfterTheAppStoppedDoesNothing) {
    NativeReloadHandler handler;
    handler.reload();
    EXPECT_EQ(consoleCount("Reload bundle triggered from JS"), 1);
    pump();
    EXPECT_FALSE(AppRunner::instance()->getBridge());
}

TEST_F(ReloadHandlerModuleTest, TheEventReachesAListenerWithNoBody) {
    serveScript("/l.js", R"JS(
        new NativeEventEmitter(NativeModules.NativeReloadHandler).addListener('reloadWithState', function (body) {
            console.log('reloadWithState ' + JSON.stringify(body));
        });
        console.log('listening');
    )JS");
    AppRunner::instance()->start(app(server.url("/l.js")));
    ASSERT_TRUE(waitForConsole("listening"));
    // moduleForClass gives the instance the running bridge holds, so the event goes to this
    // script's listener; the body arrives as null.
    auto handler = AppRunner::instance()->getBridge()->moduleForClass<NativeReloadHandler>();
    ASSERT_TRUE(handler);
    handler->reloadClientWithState();
    EXPECT_TRUE(waitForConsole("reloadWithState null"));
}

TEST_F(ReloadHandlerModuleTest, WithNoListenerTheEventIsDroppedWithAWarning) {
    serveScript("/n.js", "console.log('nobody listens');");
    AppRunner::instance()->start(app(server.url("/n.js")));
    ASSERT_TRUE(waitForConsole("nobody listens"));
    // The line is logged while the bundle runs; the bridge counts as running once it has run to its end.
    ASSERT_TRUE(pumpUntil([] { return AppRunner::instance()->getBridge()->loadCount() == 1; }));
    auto handler = AppRunner::instance()->getBridge()->moduleForClass<NativeReloadHandler>();
    ASSERT_TRUE(handler);
    // sendEvent returns false when no listener exists, and dropping the event leaves the bridge
    // running.
    EXPECT_FALSE(handler->sendEvent("reloadWithState"));
    EXPECT_EQ(AppRunner::instance()->getBridge()->state(), js::Bridge::State::running);
}
