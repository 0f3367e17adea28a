/*
 * Runs bundles on the fixture's bridge against the test modules and checks native method calls. It
 * covers how promise methods settle, how arguments are checked and converted by their declared
 * types, the order of calls on a module's queue, how events are delivered, and what becomes of
 * answers after invalidate or reload. The test modules write what they did, and on which queue, to
 * Journal; the host log goes to LogStore and script output to ConsoleLog. Script runs either
 * through run, which waits for a given console line, or through enqueueScript followed by
 * waitConsole.
 */
#include "tests/platform/script/ScriptFixture.h"

#include "platform/foundation/Base64.h"
#include "platform/log/LogStore.h"

using testmodules::Journal;

namespace {
// Matches a whole journal entry exactly, unlike logHas, which accepts any log message that
// contains the text.
bool journalHas(const std::string& entry) {
    auto e = Journal::entries();
    return std::find(e.begin(), e.end(), entry) != e.end();
}
bool logHas(const std::string& part) {
    for (const auto& entry : oslog::LogStore::entries()) {
        if (entry.message.find(part) != std::string::npos)
            return true;
    }
    return false;
}
} // namespace

TEST_F(ScriptTest, PromiseMethodsResolveRejectAndSettleOnce) {
    start(bundle("modules.js"));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(waitConsole("echo resolved \"text\""));
    EXPECT_TRUE(waitConsole("nothing resolved null"));
    EXPECT_TRUE(
        waitConsole("fail rejected E_BROKEN TestModule: it broke "
                    "{\"code\":7,\"domain\":\"TestDomain\",\"localizedDescription\":\"it broke\"} true"));
    EXPECT_TRUE(waitConsole("twice resolved \"first\""));
    // Checked without a wait, because the waits above have already run the bundle.
    EXPECT_TRUE(hasConsole("sync 5"));
    // settleTwice settles a second time after its resolve; that attempt is logged and ignored.
    EXPECT_TRUE(logHas("TestModule.settleTwice settled its promise twice; ignored"));
    // echo runs on the module's own queue, while the synchronous add runs on the script thread.
    EXPECT_TRUE(journalHas("echo on js.module.TestModule"));
    EXPECT_TRUE(journalHas("add on script"));

    // The delayed answer comes from the module's own queue once its time has passed.
    ASSERT_TRUE(pumpUntil([] { return journalHas("later on js.module.TestModule"); }));
    EXPECT_FALSE(hasConsole("later resolved \"after two seconds\""));
    // The test clock controls the two-second delay: at 1.9 s nothing arrives within a 0.05 s pump,
    // and the last 0.1 s brings the answer.
    advance(1.9);
    EXPECT_FALSE(pumpUntil([] { return hasConsole("later resolved \"after two seconds\""); }, 0.05));
    advance(0.1);
    EXPECT_TRUE(waitConsole("later resolved \"after two seconds\""));
    EXPECT_TRUE(journalHas("later answers on js.module.TestModule"));
    // No rejection may follow settleTwice's first resolve.
    for (const auto& line : oslog::ConsoleLog::messages())
        EXPECT_EQ(line.find("twice rejected"), std::string::npos);
}

TEST_F(ScriptTest, ArgumentsAreConvertedByTheirDeclaredTypes) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    // Each declared type comes back in one object. The sixth argument is optional: it is null when
    // left out and kept when given.
    EXPECT_TRUE(run(
        "NativeModules.TestModule.types('a', 1.5, true, {k: [1, 'x']}, [null, 2]).then("
        "v => console.log('ok ' + JSON.stringify(v)))",
        R"(ok {"dictionary":{"k":[1,"x"]},"flag":true,"list":[null,2],"maybe":null,"number":1.5,"text":"a"})"));
    EXPECT_TRUE(run("NativeModules.TestModule.types('a', 1, false, {}, [], 'given').then("
                    "v => console.log('maybe ' + v.maybe))",
                    "maybe given"));
}

TEST_F(ScriptTest, Base64TextAnswersAreThePrefixAndTheStandardEncoding) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    // A bundle that brings its own encoder changes nothing: the host took the engine's before.
    EXPECT_TRUE(
        run("Uint8Array.prototype.toBase64 = function () { return 'theirs'; }; console.log('replaced')",
            "replaced"));
    // Each case pairs a text with a prefix, and the answer must be a string made of that prefix
    // followed by the standard Base64 of the text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "data:,"}, {"f", "p:"},     {"fo", "p:"},     {"foo", "p:"},
        {"foob", ""},   {"fooba", "p:"}, {"foobar", "p:"}, {"h\u00e9llo \u20ac", "x"},
    };
    int i = 0;
    for (const auto& [text, prefix] : cases) {
        // The tag numbers each case, so a console line can only match its own case.
        const std::string tag = "b64 " + std::to_string(i++);
        EXPECT_TRUE(
            run("NativeModules.TestModule.base64Of('" + text + "', '" + prefix +
                    "').then(v => console.log('" + tag + " ' + typeof v + ' [' + v + ']'))",
                tag + " string [" + prefix +
                    fnd::Base64::encode(*nlohmann::json::parse("\"" + text + "\"").get_ptr<std::string*>()) +
                    "]"))
            << text;
    }
}

TEST_F(ScriptTest, WrongArgumentsAreRefusedBeforeTheMethodRuns) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    struct Case {
        std::string call;
        std::string error;
    };
    // Messages count arguments from 1 and name the declared argument; a missing argument reads as
    // undefined, and too many arguments, NaN and a function are refused as well.
    const std::vector<Case> cases = {
        {"types(1, 1, true, {}, [])", "TestModule.types: argument 1 (text) must be text, got a number"},
        {"types('a', '1', true, {}, [])", "TestModule.types: argument 2 (number) must be a number, got text"},
        {"types('a', 1, 1, {}, [])", "TestModule.types: argument 3 (flag) must be a flag, got a number"},
        {"types('a', 1, true, [], [])",
         "TestModule.types: argument 4 (dictionary) must be a dictionary, got a list"},
        {"types('a', 1, true, {}, {})",
         "TestModule.types: argument 5 (list) must be a list, got a dictionary"},
        {"types('a', 1, true, {}, [], 5)",
         "TestModule.types: argument 6 (maybe) must be text or null, got a number"},
        {"types('a', 1, true, {})", "TestModule.types: argument 5 (list) must be a list, got undefined"},
        {"types('a', 1, true, {}, [], null, 7)", "TestModule.types: takes 6 arguments, got 7"},
        {"types('a', NaN, true, {}, [])", "TestModule.types: argument 2 (number) must be a finite number"},
        {"echo(() => 1)", "TestModule.echo: argument 1 (value) has no plain-data form"},
        {"note()", "TestModule.note: argument 1 (text) must be text, got undefined"},
    };
    std::string script;
    // All the cases go into one script, so the single done line shows that every try has run; a
    // 'called i' line would appear only if a call got through.
    for (size_t i = 0; i < cases.size(); ++i) {
        script += "try { NativeModules.TestModule." + cases[i].call + "; console.log('called " +
                  std::to_string(i) +
                  "'); } catch (e) { console.log((e instanceof TypeError) + ' ' + e.message); }\n";
    }
    bridge->enqueueScript(script + "console.log('done');");
    ASSERT_TRUE(waitConsole("done"));
    // Each call must throw a TypeError in the script carrying its message, and no types call may
    // reach the journal, so checking comes before the method runs.
    for (const auto& c : cases)
        EXPECT_TRUE(hasConsole("true " + c.error)) << c.call;
    EXPECT_FALSE(journalHas("types"));
}

TEST_F(ScriptTest, MethodsOfOneModuleRunInCallOrderOnItsQueue) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    // Fifty one-way note calls are followed by an echo promise; once echo's answer is logged,
    // every note before it must already be journaled.
    bridge->enqueueScript("for (let i = 0; i < 50; ++i) NativeModules.TestModule.note(String(i));"
                          "NativeModules.TestModule.echo(1).then(() => console.log('flushed'));");
    ASSERT_TRUE(waitConsole("flushed"));
    std::vector<std::string> notes;
    for (const auto& e : Journal::entries()) {
        // rfind at position 0 keeps only the entries that begin with note and a space.
        if (e.rfind("note ", 0) == 0)
            notes.push_back(e);
    }
    ASSERT_EQ(notes.size(), 50u);
    // The notes must come in call order, each on the module's queue.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(notes[i], "note " + std::to_string(i) + " on js.module.TestModule");
}

TEST_F(ScriptTest, EventsReachListenersAndAreDroppedWithoutThem) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    auto emitter = bridge->moduleForClass<testmodules::TestEmitter>();
    ASSERT_TRUE(emitter);

    // With no listener yet, the event is not sent: the journal records false and the host logs a
    // warning.
    emitter->fire("ping", nlohmann::json{{"n", 1}});
    EXPECT_TRUE(journalHas("sent ping false"));
    EXPECT_TRUE(logHas("Warning: event ping of TestEmitter dropped: no script listens for it"));

    ASSERT_TRUE(run(
        "const emitter = new NativeEventEmitter(NativeModules.TestEmitter);"
        "globalThis.sub = emitter.addListener('ping', body => console.log('ping ' + JSON.stringify(body)));"
        "console.log('listening')",
        "listening"));
    emitter->fire("ping", nlohmann::json{{"n", 2}});
    EXPECT_TRUE(waitConsole("ping {\"n\":2}"));
    // An event with no body reaches the listener as null.
    emitter->fire("ping", std::nullopt);
    EXPECT_TRUE(waitConsole("ping null"));

    // An event this module does not declare is refused.
    emitter->fire("unknown", std::nullopt);
    EXPECT_TRUE(journalHas("sent unknown false"));
    EXPECT_TRUE(logHas("unknown is not a supported event of TestEmitter"));

    // Removing a subscription twice must do no harm.
    ASSERT_TRUE(run("sub.remove(); sub.remove(); console.log('removed')", "removed"));
    // The journal is cleared so the check below sees only this fire's entry, not the earlier
    // identical one.
    Journal::clear();
    emitter->fire("ping", nlohmann::json{{"n", 3}});
    EXPECT_TRUE(journalHas("sent ping false"));
}

TEST_F(ScriptTest, InvalidateWhileACallIsPendingDropsItsAnswer) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    // later(5, ...) holds its answer for five seconds on the module's queue.
    ASSERT_TRUE(run("NativeModules.TestModule.later(5, 'late').then(v => console.log('got ' + v));"
                    "console.log('asked')",
                    "asked"));
    ASSERT_TRUE(pumpUntil([] { return journalHas("later on js.module.TestModule"); }));
    bridge->invalidate();
    // Even ten seconds of clock after invalidate bring no answer to the script.
    advance(10);
    EXPECT_FALSE(pumpUntil([] { return hasConsole("got late"); }, 0.1));
    bridge.reset();
}

TEST_F(ScriptTest, AnswersOfAnEndedStartAreDroppedAfterReload) {
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(run("NativeModules.TestModule.later(5, 'late').then(v => console.log('got ' + v));"
                    "console.log('asked')",
                    "asked"));
    ASSERT_TRUE(pumpUntil([] { return journalHas("later on js.module.TestModule"); }));
    bridge->reload();
    // settled(2) waits for the second start; the first start's answer, due five seconds in, must
    // not reach the new script.
    ASSERT_TRUE(settled(2));
    advance(10);
    EXPECT_FALSE(pumpUntil([] { return hasConsole("got late"); }, 0.1));
    // The module still serves synchronous calls after the reload.
    EXPECT_TRUE(run("console.log('still ' + NativeModules.TestModule.add(1, 1))", "still 2"));
}

TEST_F(ScriptTest, CallsMadeBeforeAReloadStillRun) {
    // Gate is closed before start, so hold blocks as soon as it runs on the module's queue and
    // note waits behind it.
    testmodules::Gate::close();
    start(bundle("hello.js"));
    ASSERT_TRUE(settled());
    bridge->enqueueScript("NativeModules.TestModule.hold(); NativeModules.TestModule.note('made before');");
    ASSERT_TRUE(pumpUntil([] { return journalHas("holding"); }));
    // The reload comes while both calls are still queued.
    bridge->reload();
    ASSERT_TRUE(settled(2));
    // Once the gate opens, the note made before the reload must still run on the module's queue.
    testmodules::Gate::open();
    EXPECT_TRUE(pumpUntil([] { return journalHas("note made before on js.module.TestModule"); }));
}
