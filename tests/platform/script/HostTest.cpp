/*
 * Covers the host services a bridge gives its scripts: timers on the test clock, console levels,
 * uncaught errors reaching the error screen, the reload button, the blob store and the key-value
 * store. The store tests write damaged, leftover or deeply nested files before the store is first
 * used, then check what lies on disk afterwards. The last test uses BlobStore alone, without a
 * bridge, to fix which descriptor byte counts resolve.
 */
#include "tests/platform/script/ScriptFixture.h"

#include "platform/script/BlobStore.h"
#include "platform/script/KeyValueStore.h"
#include "tests/support/ProblemRecorder.h"

#include <filesystem>
#include <fstream>

TEST_F(ScriptTest, TimersRunOnTheScriptThreadAsTheClockPasses) {
    // The test clock drives these timers: "zero" logs at once, ticks come at 1, 2 and 3 seconds,
    // and the timeout logs at 2.5 seconds. After the third tick, neither a fourth tick nor the
    // cancelled timer may ever run.
    start(bundle("timers.js"));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(waitConsole("zero"));
    advance(0.999);
    // A short real wait shows the timer does not fire even a millisecond early; pumpUntil returns
    // false when time runs out.
    EXPECT_FALSE(pumpUntil([] { return hasConsole("tick 1"); }, 0.05));
    advance(0.001);
    EXPECT_TRUE(waitConsole("tick 1"));
    advance(1);
    EXPECT_TRUE(waitConsole("tick 2"));
    advance(0.5);
    EXPECT_TRUE(waitConsole("timeout x y"));
    advance(0.5);
    EXPECT_TRUE(waitConsole("tick 3"));
    advance(5);
    EXPECT_FALSE(pumpUntil([] { return hasConsole("tick 4") || hasConsole("cancelled ran"); }, 0.05));
}

TEST_F(ScriptTest, ConsoleWritesEveryLevelToTheConsoleLog) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    // Each level joins its arguments with spaces. Objects print as JSON, null and undefined print
    // by name, and an Error prints as "Error: message".
    ASSERT_TRUE(run("console.info('i', 1); console.debug({a: [1]}); console.warn('w', null, undefined);"
                    "console.error(new Error('e')); console.log('end')",
                    "end"));
    EXPECT_TRUE(hasConsole("i 1"));
    EXPECT_TRUE(hasConsole("{\"a\":[1]}"));
    EXPECT_TRUE(hasConsole("w null undefined"));
    EXPECT_TRUE(hasConsole("Error: e"));
}

TEST_F(ScriptTest, UncaughtErrorsInCallbacksReachTheErrorScreenWithFrames) {
    struct Case {
        std::string script;
        std::string message;
        std::string method;
    };
    // A timer callback, a top-level rejection, a rejection raised inside a then on a native
    // promise, and an event listener must each show the function that threw as the first frame, or
    // <global> at the top level.
    const std::vector<Case> cases = {
        {"setTimeout(function inTimer() { throw new Error('timer broke'); }, 0)", "Error: timer broke",
         "inTimer"},
        {"Promise.reject(new TypeError('nobody caught me'))",
         "Unhandled promise rejection: TypeError: nobody caught me", "<global>"},
        {"NativeModules.TestModule.echo(1).then(function inThen() { null.x; })",
         "Unhandled promise rejection: TypeError: null is not an object", "inThen"},
        {"new NativeEventEmitter(NativeModules.TestEmitter).addListener('pong', function onPong() {"
         " throw new Error('listener broke'); })",
         "Error: listener broke", "onPong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        start(bundle("hello.js"));
        ASSERT_TRUE(settled());
        bridge->enqueueScript(c.script, "probe.js");
        if (c.method == "onPong") {
            auto emitter = bridge->moduleForClass<testmodules::TestEmitter>();
            // The enqueued script runs later, so the event is sent again on each pump until
            // sendEvent returns true.
            ASSERT_TRUE(pumpUntil([&] { return emitter->sendEvent("pong"); }));
        }
        ASSERT_TRUE(showsError());
        auto screen = bridge->errorScreen();
        // A prefix match is used because the message may carry more text after the expected part.
        EXPECT_EQ(screen->message().rfind(c.message, 0), 0u) << screen->message();
        auto stack = screen->stack();
        ASSERT_FALSE(stack.empty());
        EXPECT_EQ(stack[0]["methodName"], c.method);
        EXPECT_EQ(stack[0]["file"], "probe.js");
        EXPECT_EQ(stack[0]["lineNumber"], 1);
        EXPECT_TRUE(stack[0]["column"].is_number());
        // The program goes on: the screen can be dismissed and the bridge still answers.
        screen->tapDismiss();
        // Pumping lets the dismissal take effect before the screen is checked.
        pump();
        EXPECT_FALSE(screen->isShowing());
        EXPECT_TRUE(run("console.log('alive after " + c.method + "')", "alive after " + c.method));
        // Each case starts a fresh bridge with its error screen hidden.
        bridge.reset();
    }
}

TEST_F(ScriptTest, TheErrorScreensReloadButtonReloadsTheBridge) {
    start(std::vector<fnd::Url>{bundle("throws.js"), bundle("hello.js")});
    ASSERT_TRUE(showsError());
    // The button behaves like reload: the delegate is asked again and the second address,
    // hello.js, runs.
    bridge->errorScreen()->tapReload();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
    EXPECT_EQ(delegate->asked, 2);
}

TEST_F(ScriptTest, BlobsRoundTripThroughTheStore) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    // 'hé' takes 3 UTF-8 bytes, subarray(0, 2) keeps the first 2 of its 3 bytes, and 'z' adds 1,
    // for a size of 6.
    ASSERT_TRUE(run("const b = new Blob(['hé', new Uint8Array([33, 0, 63]).subarray(0, 2), 'z']);"
                    "globalThis.descriptor = b.data;"
                    "b.text().then(t => console.log('text ' + JSON.stringify(t) + ' ' + b.size));",
                    "text \"hé!\\u0000z\" 6"));

    auto store = bridge->moduleForClass<js::BlobStore>();
    ASSERT_TRUE(store);
    auto id = store->store({'a', 'b', 'c', 'd'});
    // Offset 1 with length 2 of "abcd" gives b and c, printed as their codes. slice(-3, -1) of 4
    // bytes covers indices 1 and 2, giving "bc".
    ASSERT_TRUE(run(
        "const m = BlobManager.createFromOptions({blobId: '" + id +
            "', offset: 1, length: 2});"
            "m.arrayBuffer().then(a => console.log('bytes ' + Array.from(new Uint8Array(a)) + ' ' + m.size));"
            "const whole = BlobManager.createFromOptions({blobId: '" +
            id +
            "'});"
            "whole.slice(-3, -1).text().then(t => console.log('slice ' + t + ' ' + whole.size));",
        "slice bc 4"));
    EXPECT_TRUE(hasConsole("bytes 98,99 2"));

    // A descriptor from the scripts resolves natively to the same bytes.
    std::optional<nlohmann::json> descriptor;
    // The call's callback receives what getDescriptor returns, which is the data field saved from
    // the first blob.
    bridge->enqueueScript("globalThis.getDescriptor = () => descriptor;");
    bridge->enqueueCall("getDescriptor", nlohmann::json::array(),
                        [&](std::optional<nlohmann::json> r) { descriptor = r; });
    ASSERT_TRUE(pumpUntil([&] { return descriptor.has_value(); }));
    // A blobId of 36 characters matches the text form of a UUID, as makeUuid produces.
    EXPECT_EQ((*descriptor)["blobId"].get<std::string>().size(), 36u);
    EXPECT_EQ((*descriptor)["offset"], 0);
    EXPECT_EQ((*descriptor)["size"], 6);
    auto bytes = store->resolve(descriptor);
    ASSERT_TRUE(bytes);
    // The explicit length of 6 keeps the embedded NUL, which would otherwise end the literal
    // early.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), std::string("h\xC3\xA9!\0z", 6));

    // These all resolve to nothing: an unknown id, offset 3 plus size 5 running past 4 bytes, a
    // missing blobId, and no descriptor at all.
    EXPECT_FALSE(store->resolve(nlohmann::json{{"blobId", "nope"}}));
    EXPECT_FALSE(store->resolve(nlohmann::json{{"blobId", id}, {"offset", 3}, {"size", 5}}));
    EXPECT_FALSE(store->resolve(nlohmann::json{{"offset", 0}}));
    EXPECT_FALSE(store->resolve(std::nullopt));
    // An offset without a size reads to the end of the blob.
    EXPECT_EQ(*store->resolve(nlohmann::json{{"blobId", id}, {"offset", 2}}),
              (std::vector<std::uint8_t>{'c', 'd'}));
    EXPECT_NE(js::BlobStore::makeUuid(), js::BlobStore::makeUuid());
}

TEST_F(ScriptTest, KeyValueStoreOutlivesTheBridgeAndIsGoneAfterTheWipe) {
    start(bundle("storage.js"));
    // storage.js raises a visit count kept in the store and logs it with the keys, so a first run
    // with no file shows 1.
    ASSERT_TRUE(waitConsole("visits 1 keys [\"visits\"]"));
    EXPECT_TRUE(std::filesystem::exists(js::KeyValueStore::filePath()));
    // The store file must lie under the app container's home.
    EXPECT_EQ(js::KeyValueStore::filePath().rfind(fnd::AppContainer::home(), 0), 0u);

    // A new bridge reads the same file, so the count goes on to 2.
    bridge.reset();
    start(bundle("storage.js"));
    ASSERT_TRUE(waitConsole("visits 2 keys [\"visits\"]"));

    ASSERT_TRUE(run("NativeModules.KeyValueStore.removeItem('visits').then(() =>"
                    " NativeModules.KeyValueStore.getItem('visits')).then(v => console.log('removed ' + v))",
                    "removed null"));
    ASSERT_TRUE(run(
        "NativeModules.KeyValueStore.setItem('a', '1').then(() => NativeModules.KeyValueStore.clear())"
        ".then(() => NativeModules.KeyValueStore.getAllKeys()).then(k => console.log('cleared ' + k.length))",
        "cleared 0"));

    ASSERT_TRUE(
        run("NativeModules.KeyValueStore.setItem('visits', '9').then(() => console.log('set 9'))", "set 9"));
    // wipe deletes the file even while a bridge that uses it is still alive.
    js::KeyValueStore::wipe();
    EXPECT_FALSE(std::filesystem::exists(js::KeyValueStore::filePath()));

    // A damaged file reads as an empty store instead of locking the scripts out.
    std::filesystem::create_directories(std::filesystem::path(js::KeyValueStore::filePath()).parent_path());
    std::ofstream(js::KeyValueStore::filePath()) << "{not json";
    {
        // The recorder collects the problems reported in this scope, and exactly one line naming
        // the file is expected.
        support::ProblemRecorder problems;
        ASSERT_TRUE(
            run("NativeModules.KeyValueStore.getItem('visits').then(v => console.log('damaged ' + v))",
                "damaged null"));
        EXPECT_EQ(problems.lines(),
                  std::vector<std::string>{"KeyValueStore: The store " + js::KeyValueStore::filePath() +
                                           " is damaged (not JSON); it reads as empty"});
    }
    // After the wipe, a new bridge starts from an empty store, so the count is back at 1.
    js::KeyValueStore::wipe();
    bridge.reset();
    start(bundle("storage.js"));
    EXPECT_TRUE(waitConsole("visits 1 keys [\"visits\"]"));
}

// Temporary files that writes of the store ended by a kill left beside it go at the store's first
// use in the next run.
TEST_F(ScriptTest, KeyValueStoreRemovesWhatKilledWritesLeftAtItsFirstUse) {
    const std::string path = js::KeyValueStore::filePath();
    const std::string folder = path.substr(0, path.rfind('/'));
    std::filesystem::create_directories(folder);
    // Both files hold truncated JSON beside the store. The .old file written next is not one of
    // them, and the final listing checks that it is kept.
    for (const char* name : {"/.store.json.Xy12Za", "/.store.json.0o9I8u"})
        std::ofstream(folder + name) << "{\"visits\": \"";
    std::ofstream(folder + "/.store.json.old") << "not a temporary file";
    start(bundle("storage.js"));
    ASSERT_TRUE(waitConsole("visits 1 keys [\"visits\"]"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // The listing is sorted because directory order is unspecified.
    EXPECT_EQ(left, (std::vector<std::string>{".store.json.old", "store.json"}));
}

// A store file nested far deeper than any store the scripts make (any script can write the file
// through the file module) reads as a damaged store; writing it out again once ended the program.
TEST_F(ScriptTest, AKeyValueStoreFileNestedTooDeeplyReadsAsDamaged) {
    const std::string path = js::KeyValueStore::filePath();
    std::filesystem::create_directories(path.substr(0, path.rfind('/')));
    // Brackets are nested 300 and 300000 deep inside one value.
    for (const size_t depth : {size_t(300), size_t(300000)}) {
        SCOPED_TRACE(depth);
        std::ofstream(path) << "{\"k\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
        // The store is used directly, and both calls must settle before they return, since settled
        // is read right after them.
        js::KeyValueStore store;
        int settled = 0;
        nlohmann::json keys;
        // The first callback resolves and the second rejects, so each call adds exactly one to
        // settled either way.
        store.getAllKeys([&](nlohmann::json v) { ++settled, keys = std::move(v); },
                         [&](const std::string&, const std::string&, std::optional<fnd::Error>) { ++settled; });
        store.setItem(
            "visits", "1", [&](nlohmann::json) { ++settled; },
            [&](const std::string&, const std::string&, std::optional<fnd::Error>) { ++settled; });
        EXPECT_EQ(settled, 2);
        // The damaged file reads as an empty store.
        EXPECT_EQ(keys, nlohmann::json::array());
        std::ifstream in(path);
        // setItem writes the file again, holding only the new key.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"visits\":\"1\"}");
    }
}

// What a script passes as a blob descriptor: byte counts are whole numbers in range; anything else
// (a real such as 1e300 or 2.5, a negative count, a text) resolves to nothing.
TEST(BlobStoreDescriptor, ByteCountsAreWholeNumbersInRange) {
    js::BlobStore store;
    const auto id = store.store({1, 2, 3, 4});
    using Bytes = std::vector<std::uint8_t>;
    // A size without an offset starts at byte 0.
    EXPECT_EQ(store.resolve(nlohmann::json{{"blobId", id}, {"size", 2}}), (Bytes{1, 2}));
    // Reals with whole values count as whole numbers.
    EXPECT_EQ(store.resolve(nlohmann::json{{"blobId", id}, {"offset", 1.0}, {"size", 2.0}}), (Bytes{2, 3}));
    // A null offset counts as absent.
    EXPECT_EQ(store.resolve(nlohmann::json{{"blobId", id}, {"offset", nullptr}}), (Bytes{1, 2, 3, 4}));
    for (const nlohmann::json& bad : {nlohmann::json{{"size", 1e300}}, nlohmann::json{{"offset", 1e300}},
                                      nlohmann::json{{"size", 2.5}}, nlohmann::json{{"offset", -1}},
                                      nlohmann::json{{"size", -0.5}}, nlohmann::json{{"size", "2"}},
                                      nlohmann::json{{"offset", 5}}}) {
        SCOPED_TRACE(bad.dump());
        auto descriptor = bad;
        descriptor["blobId"] = id;
        EXPECT_FALSE(store.resolve(descriptor));
    }
}
