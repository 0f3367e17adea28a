/*
 * Exercises the script bridge end to end through the ScriptTest fixture. Each test starts a bridge
 * on one or more bundle addresses that the fixture's delegate hands out. It then waits for the
 * bridge to settle or to show its error screen, and checks state, console output, modules and the
 * load notification. When a test lists two addresses, a reload is given the second one. Tests that
 * loop over cases reset the bridge at the end of each pass, so the next start builds a new one.
 */
#include "tests/platform/script/ScriptFixture.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/script/BlobStore.h"

using js::Bridge;
using testmodules::Journal;

TEST_F(ScriptTest, FileBundleRunsInAFreshContextOnTheScriptThread) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(bridge->state(), Bridge::State::running);
    EXPECT_TRUE(hasConsole("hello from the bundle"));
    // delegate->asked counts the requests for a bundle address, and one start makes exactly one
    // request.
    EXPECT_EQ(delegate->asked, 1);
    ASSERT_TRUE(bridge->bundleURL());
    EXPECT_EQ(*bridge->bundleURL(), bundle("hello.js"));
    // run passes once the expected console line appears, which shows that an exported method is a
    // function and that both constants keep their values.
    EXPECT_TRUE(run("console.log(typeof NativeModules.TestModule.echo, NativeModules.TestModule.GREETING,"
                    " NativeModules.TestModule.ANSWER)",
                    "function hello 42"));
}

TEST_F(ScriptTest, ModulesAreMadeOnTheirQueueOfSetupAndFoundByClass) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    auto entries = Journal::entries();
    auto has = [&](const std::string& e) {
        return std::find(entries.begin(), entries.end(), e) != entries.end();
    };
    // Main-setup modules must be built and asked for their constants on the main thread, while the
    // off-main module must do neither there. The Journal holds one entry for each such step.
    EXPECT_TRUE(has("MainSetupModule made on main"));
    EXPECT_TRUE(has("MainSetupModule constants on main"));
    EXPECT_FALSE(has("OffMainModule made on main"));
    EXPECT_FALSE(has("OffMainModule constants on main"));
    EXPECT_TRUE(run("console.log(NativeModules.MainSetupModule.ON_MAIN, NativeModules.OffMainModule.ON_MAIN)",
                    "true false"));

    // Looking up by class and by name must give the same instance, and that instance points back
    // to the bridge. An unknown name gives null.
    auto test = bridge->moduleForClass<testmodules::TestModule>();
    ASSERT_TRUE(test);
    EXPECT_EQ(test->bridge(), bridge);
    EXPECT_EQ(bridge->moduleForName("TestModule"), test);
    EXPECT_FALSE(bridge->moduleForName("NoSuchModule"));
    // BlobStore is found even though this test never registers it, so it comes from the host.
    EXPECT_TRUE(bridge->moduleForClass<js::BlobStore>());
}

TEST_F(ScriptTest, RegistrationClosesWithTheFirstBridge) {
    // The host's own modules keep their names.
    EXPECT_FALSE(js::ModuleRegistry::registerModule(js::ModuleClass{
        "KeyValueStore", [] { return std::make_shared<testmodules::TestModule>(); }, {}, false}));
    start(bundle("hello.js"));
    // Once a bridge has started, even an unused name is refused, and it never shows up in
    // NativeModules.
    EXPECT_FALSE(js::ModuleRegistry::registerModule(
        js::ModuleClass{"Late", [] { return std::make_shared<testmodules::TestModule>(); }, {}, false}));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(run("console.log(typeof NativeModules.Late)", "undefined"));
}

TEST_F(ScriptTest, BrokenBundlesShowTheErrorScreenNamingCauseAndAddress) {
    struct Case {
        std::string file;
        std::string cause;
    };
    // The three cases fail at reading, at parsing and at running. The message must name both the
    // cause and the bundle's absolute address.
    for (const auto& c : std::vector<Case>{{"missing.js", "the file cannot be read"},
                                           {"syntax.js", "does not parse: SyntaxError"},
                                           {"throws.js", "threw while it ran: Error: boom at start"}}) {
        SCOPED_TRACE(c.file);
        start(bundle(c.file));
        ASSERT_TRUE(showsError());
        auto message = bridge->errorScreen()->message();
        EXPECT_NE(message.find(c.cause), std::string::npos) << message;
        EXPECT_NE(message.find(bundle(c.file).absoluteString()), std::string::npos) << message;
        EXPECT_EQ(bridge->state(), Bridge::State::failed);
        // Dropping the failed bridge lets the next pass start a new one.
        bridge.reset();
    }
}

TEST_F(ScriptTest, AThrowingBundleGivesItsStackAsFrames) {
    start(bundle("throws.js"));
    ASSERT_TRUE(showsError());
    auto stack = bridge->errorScreen()->stack();
    // Frames run from the innermost throwing function to its caller and then to the top level,
    // which is named <global>. If the stack is too short, it is printed whole.
    ASSERT_GE(stack.size(), 3u) << stack.dump();
    EXPECT_EQ(stack[0]["methodName"], "explode");
    EXPECT_EQ(stack[0]["file"], bundle("throws.js").absoluteString());
    EXPECT_EQ(stack[0]["lineNumber"], 2);
    EXPECT_EQ(stack[1]["methodName"], "start");
    EXPECT_EQ(stack[1]["lineNumber"], 5);
    EXPECT_EQ(stack[2]["methodName"], "<global>");
}

TEST_F(ScriptTest, NoAddressFromTheDelegateIsAnError) {
    // An empty list means the delegate has no address to give.
    start(std::vector<fnd::Url>{});
    ASSERT_TRUE(showsError());
    EXPECT_NE(bridge->errorScreen()->message().find("No bundle address"), std::string::npos);
}

TEST_F(ScriptTest, ReloadAsksTheDelegateAgainAndRunsTheNewBundle) {
    // Addresses are handed out in order: the first start gets throws.js and the reload gets
    // hello.js.
    start(std::vector<fnd::Url>{bundle("throws.js"), bundle("hello.js")});
    ASSERT_TRUE(showsError());
    bridge->reload();
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(delegate->asked, 2);
    EXPECT_EQ(bridge->state(), Bridge::State::running);
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
    EXPECT_TRUE(hasConsole("hello from the bundle"));
    // The old context is gone: a global of the first start is not seen.
    EXPECT_TRUE(run("console.log(typeof explode)", "undefined"));
}

TEST_F(ScriptTest, ReloadStopsAScriptThatNeverReturns) {
    // loop.js keeps logging and never returns, so the reload must stop it before hello.js can run.
    start(std::vector<fnd::Url>{bundle("loop.js"), bundle("hello.js")});
    ASSERT_TRUE(waitConsole("still looping"));
    bridge->reload();
    ASSERT_TRUE(settled(1));
    EXPECT_TRUE(hasConsole("hello from the bundle"));
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
}

TEST_F(ScriptTest, InvalidateEndsTheBridgeForGood) {
    start(bundle("loop.js"));
    ASSERT_TRUE(waitConsole("still looping"));
    bridge->invalidate();
    EXPECT_FALSE(bridge->isValid());
    EXPECT_EQ(bridge->state(), Bridge::State::invalidated);
    // After invalidate, neither reload nor a second invalidate asks the delegate again, and 0.2
    // seconds are allowed for that to show.
    bridge->reload();
    bridge->invalidate();
    EXPECT_FALSE(pumpUntil([&] { return delegate->asked > 1; }, 0.2));
    bridge.reset(); // joins the script thread: the loop was stopped
}

TEST_F(ScriptTest, DidLoadIsPostedOnTheMainThreadAfterEachRun) {
    int loads = 0;
    auto id = fnd::NotificationCenter::defaultCenter().addObserver(
        Bridge::didLoadNotification, nullptr, [&](const fnd::Notification&) {
            EXPECT_TRUE(fnd::RunLoop::isMainThread());
            ++loads;
        });
    start(bundle("hello.js"));
    ASSERT_TRUE(pumpUntil([&] { return loads == 1; }));
    bridge->reload();
    ASSERT_TRUE(pumpUntil([&] { return loads == 2; }));
    // One load comes from the start and one from the reload.
    EXPECT_EQ(bridge->loadCount(), 2);
    // The observer captures the local loads by reference, so it must be removed before the test
    // returns.
    fnd::NotificationCenter::defaultCenter().removeObserver(id);
}
