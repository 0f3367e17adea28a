#include "BrovakNative/NativeReloadHandler/NativeReloadHandler.h"
#include "platform/script/Bridge.h"
#include "tests/BrovakNative/HostTest.h"

#include <algorithm>

using namespace hosttest;

class ReloadHandlerModuleTest : public HostTest {};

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
    ASSERT_TRUE(pumpUntil([] {
        auto bridge = AppRunner::instance()->getBridge();
        return bridge->state() == js::Bridge::State::running && bridge->loadCount() >= 2;
    }));
    // Both reloads reach the bridge; the second may overtake the first before its fetch goes out,
    // but nothing fetches beyond them.
    const auto requests = server.requests("/r.js").size();
    EXPECT_TRUE(requests == 2 || requests == 3) << requests;
}

TEST_F(ReloadHandlerModuleTest, AReloadThatComesAfterTheAppStoppedDoesNothing) {
    serveScript("/s.js", "console.log('started');");
    AppRunner::instance()->start(app(server.url("/s.js")));
    ASSERT_TRUE(waitForConsole("started"));
    auto bridge = AppRunner::instance()->getBridge();
    NativeReloadHandler handler;
    // Its main-queue turn comes after the stop.
    handler.reload();
    AppRunner::instance()->stop();
    EXPECT_EQ(consoleCount("Reload bundle triggered from JS"), 1);
    pump();
    EXPECT_FALSE(AppRunner::instance()->getBridge());
    EXPECT_FALSE(bridge->isValid());
    EXPECT_EQ(server.requests("/s.js").size(), 1u);
    EXPECT_EQ(consoleCount("started"), 1);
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
    auto handler = AppRunner::instance()->getBridge()->moduleForClass<NativeReloadHandler>();
    ASSERT_TRUE(handler);
    handler->reloadClientWithState();
    EXPECT_TRUE(waitForConsole("reloadWithState null"));
}

TEST_F(ReloadHandlerModuleTest, WithNoListenerTheEventIsDroppedWithAWarning) {
    serveScript("/n.js", "console.log('nobody listens');");
    AppRunner::instance()->start(app(server.url("/n.js")));
    auto bridge = AppRunner::instance()->getBridge();
    // The bundle ran to its end, not only to its first line.
    ASSERT_TRUE(pumpUntil([&] { return bridge->loadCount() == 1; }));
    auto handler = bridge->moduleForClass<NativeReloadHandler>();
    ASSERT_TRUE(handler);
    oslog::LogStore::clear();
    handler->reloadClientWithState();
    EXPECT_FALSE(handler->sendEvent("reloadWithState"));

    const std::string warning = "Warning: event reloadWithState of NativeReloadHandler dropped: no script "
                                "listens for it";
    auto entries = oslog::LogStore::entries();
    EXPECT_EQ(
        std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.message == warning; }),
        2);
    pump();
    EXPECT_EQ(bridge->state(), js::Bridge::State::running);
    EXPECT_EQ(bridge->loadCount(), 1);
}
