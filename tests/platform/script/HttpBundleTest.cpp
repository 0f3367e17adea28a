/*
 * Runs the script bridge against a local loopback HTTP server that serves bundle files from the
 * source tree, and checks what each kind of answer does to the bridge. A 200 body runs, while
 * other statuses, an absent server and a timeout end on the error screen; redirects are followed
 * and slow answers are waited for. Each test registers its answers on the fixture's server before
 * start, waits with the fixture's settled, showsError or waitConsole helpers, and then reads back
 * the requests the server recorded. Tests whose server never answers end by invalidating and
 * resetting the bridge themselves.
 */
#include "tests/platform/script/ScriptFixture.h"

#include "tests/support/LoopbackServer.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace {
// Reads the named fixture whole, through its stream buffer, from the bundles folder under
// ORVI_SOURCE_DIR.
std::string bundleText(const std::string& name) {
    std::ifstream in(std::string(ORVI_SOURCE_DIR) + "/tests/platform/script/bundles/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// Dereferences fromString's result without a check, so the text must be a URL that parses.
fnd::Url url(const std::string& text) {
    return *fnd::Url::fromString(text);
}
// Builds a LoopbackAnswer by letting the lambda set only the fields a test needs, such as a
// redirect, a delay or no answer at all.
support::LoopbackAnswer answer(std::function<void(support::LoopbackAnswer&)> fill) {
    support::LoopbackAnswer a;
    fill(a);
    return a;
}
} // namespace

class HttpBundleTest : public ScriptTest {
protected:
    support::LoopbackServer server;
};

TEST_F(HttpBundleTest, AServedBundleGetsANativePromiseValueBackAndLogsIt) {
    server.answer("/index.bundle", 200, bundleText("promise.js"));
    start(url(server.url("/index.bundle?platform=ios&dev=true&minify=false")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(waitConsole("resolved {\"answer\":42}"));
    // The bundle must be fetched exactly once, and its query string must reach the server
    // unchanged.
    ASSERT_EQ(server.requests("/index.bundle").size(), 1u);
    EXPECT_EQ(server.requests("/index.bundle")[0].query, "platform=ios&dev=true&minify=false");
}

TEST_F(HttpBundleTest, OnlyStatus200IsABundle) {
    // For each status the body must not run, and the error message must name both the status and
    // the URL.
    for (int status : {201, 204, 404, 500}) {
        SCOPED_TRACE(status);
        server.answer("/index.bundle", status, "console.log('ran anyway')");
        start(url(server.url("/index.bundle")));
        ASSERT_TRUE(showsError());
        auto message = bridge->errorScreen()->message();
        EXPECT_NE(message.find("status " + std::to_string(status)), std::string::npos) << message;
        EXPECT_NE(message.find(server.url("/index.bundle")), std::string::npos) << message;
        EXPECT_FALSE(hasConsole("ran anyway"));
        // Drops the bridge before the next status, so that each round's start makes a new one.
        bridge.reset();
    }
}

TEST_F(HttpBundleTest, ARedirectIsFollowedToTheBundle) {
    // The old path answers with nothing but a redirect; the bundle's log then shows that the
    // second path was fetched and run.
    server.answer("/old.bundle", answer([](auto& a) { a.redirectTo = "/index.bundle"; }));
    server.answer("/index.bundle", 200, bundleText("hello.js"));
    start(url(server.url("/old.bundle")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(hasConsole("hello from the bundle"));
}

TEST_F(HttpBundleTest, ASlowServerIsWaitedFor) {
    server.answer("/index.bundle", answer([](auto& a) {
                      a.body = bundleText("hello.js");
                      a.delaySeconds = 0.3;
                  }));
    start(url(server.url("/index.bundle")));
    ASSERT_TRUE(server.waitForRequests("/index.bundle"));
    // The answer is held for 0.3 s, so once the request has arrived the bridge must still be in
    // the loading state.
    EXPECT_EQ(bridge->state(), js::Bridge::State::loading);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(hasConsole("hello from the bundle"));
}

TEST_F(HttpBundleTest, AServerThatNeverAnswersTimesOutOnTheErrorScreen) {
    server.answer("/index.bundle", answer([](auto& a) { a.neverAnswers = true; }));
    // The timeout option equals the 0.3 s that advance moves the clock by, so the error must show
    // at the limit, carrying the URL and the -1001 code.
    start({url(server.url("/index.bundle"))}, {{js::Bridge::bundleTimeoutOption, 0.3}});
    ASSERT_TRUE(server.waitForRequests("/index.bundle"));
    advance(0.3);
    ASSERT_TRUE(showsError());
    auto message = bridge->errorScreen()->message();
    EXPECT_NE(message.find(server.url("/index.bundle")), std::string::npos) << message;
    EXPECT_NE(message.find("-1001"), std::string::npos) << message;
}

TEST_F(HttpBundleTest, NoServerAtTheAddressIsAnError) {
    auto address = server.url("/index.bundle");
    // The address is taken before the server stops, so nothing listens there when the bridge
    // fetches.
    server.stop();
    start(url(address));
    ASSERT_TRUE(showsError());
    EXPECT_NE(bridge->errorScreen()->message().find(address), std::string::npos);
}

TEST_F(HttpBundleTest, InvalidateWhileTheBundleIsInFlight) {
    server.answer("/index.bundle", answer([](auto& a) { a.neverAnswers = true; }));
    start(url(server.url("/index.bundle")));
    ASSERT_TRUE(server.waitForRequests("/index.bundle"));
    bridge->invalidate();
    // For 0.2 s after invalidate, the fetch that is still pending must not bring up the error
    // screen.
    EXPECT_FALSE(pumpUntil([&] { return bridge->errorScreen()->isShowing(); }, 0.2));
    bridge.reset();
}

// The session answers a fetch on its own queue, and a cancelled fetch is answered after the bridge has
// let its session go, which is when the last reference may go too. The answer must not reach a freed
// bridge; the sanitizer builds see one that does, in some of the rounds.
TEST_F(HttpBundleTest, ABridgeGoneWhileItsBundleIsInFlightIsNotReachedByTheAnswer) {
    for (int round = 1; round <= 100; ++round) {
        SCOPED_TRACE(round);
        // A server of its own each time: one that never answers holds one of its threads per request.
        support::LoopbackServer silent;
        silent.answer("/index.bundle", answer([](auto& a) { a.neverAnswers = true; }));
        start(url(silent.url("/index.bundle")));
        ASSERT_TRUE(silent.waitForRequests("/index.bundle"));
        // Only this weak pointer watches the bridge; after the reset it must have expired, so
        // nothing pending still holds a strong reference.
        std::weak_ptr<js::Bridge> gone = bridge;
        bridge->invalidate();
        bridge.reset();
        EXPECT_TRUE(gone.expired());
    }
}

TEST_F(HttpBundleTest, ReloadFetchesTheBundleAgain) {
    server.answer("/index.bundle", 200, "console.log('first version')");
    start(url(server.url("/index.bundle")));
    ASSERT_TRUE(waitConsole("first version"));
    // The new answer replaces the first for the same path, so the log shows whether reload fetched
    // again or reused the old body.
    server.answer("/index.bundle", 200, "console.log('second version')");
    bridge->reload();
    ASSERT_TRUE(waitConsole("second version"));
    EXPECT_EQ(server.requests("/index.bundle").size(), 2u);
    // The delegate's asked count must reach 2, one for each start.
    EXPECT_EQ(delegate->asked, 2);
}
