/*
 * Checks URLValidator::validate, which probes an address and reports a single bool to its
 * callback. It reports true only when the final HTTP status after redirects is 200, and false for
 * any other status, a refused or cut-off connection, a response that is not HTTP, or a task that
 * ends without a head. The callback runs on the main thread after `validate` has returned. Several
 * cases drive URLValidatorDelegate directly through a session on the main queue, with a shortened
 * time-out. The manual clock and pumping from ManualClockTest decide when replies are delivered.
 */
#include "Orvitane/URLValidator.h"
#include "Orvitane/URLValidatorDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlSession.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClockTest.h"
#include "tests/support/RawLoopbackServer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every report. The flags use `|=`, so once set they stay set, and a single bad report is
// never lost.
struct Outcome {
    std::vector<bool> results;
    bool offMainThread = false;
    bool calledInsideValidate = false;
    bool validateReturned = false;
};

class URLValidatorTest : public support::ManualClockTest {
protected:
    // Starts a probe whose every report lands in `outcome`.
    void probe(const std::string& address, Outcome& outcome) {
        auto url = fnd::Url::fromString(address);
        ASSERT_TRUE(url);
        // The callback holds `outcome` by reference, so each caller pumps until the report has
        // arrived before `outcome` goes out of scope.
        URLValidator::validate(*url, [&outcome](bool isValid) {
            outcome.results.push_back(isValid);
            outcome.offMainThread |= !fnd::RunLoop::isMainThread();
            outcome.calledInsideValidate |= !outcome.validateReturned;
        });
        // Set only after `validate` returns, so a report delivered during the call is flagged as
        // `calledInsideValidate`.
        outcome.validateReturned = true;
    }
    // Moves the clock by the request time-out until the task has ended: the transport may still note a
    // byte it received after the first move, which starts its wait anew.
    bool timeOut(fnd::UrlSessionDataTask& task) {
        auto completed = [&] { return task.state() == fnd::UrlSessionTaskState::completed; };
        // At most 50 rounds of 0.2 clock seconds each, which is 10 seconds in all. Each round
        // pumps for at most 0.1 until the task has completed.
        for (int i = 0; i < 50 && !completed(); ++i) {
            advance(0.2);
            pumpUntil(completed, 0.1);
        }
        return completed();
    }

    bool pumpUntilReported(const Outcome& outcome) {
        return pumpUntil([&] { return !outcome.results.empty(); });
    }

    support::LoopbackServer server;
};

TEST_F(URLValidatorTest, OnlyAFinal200IsValid) {
    server.answer("/ok", 200, "{}");
    server.answer("/empty", 204, "");
    server.answer("/error", 500, "boom");
    support::LoopbackAnswer toOk;
    toOk.redirectTo = "/ok";
    server.answer("/moved", toOk);
    support::LoopbackAnswer toMissing;
    toMissing.redirectTo = "/missing";
    server.answer("/moved-away", toMissing);

    const struct {
        const char* path;
        bool expected;
    } cases[] = {{"/ok", true},     {"/empty", false}, {"/missing", false},
                 {"/error", false}, {"/moved", true},  {"/moved-away", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Outcome outcome;
        probe(server.url(c.path), outcome);
        ASSERT_TRUE(pumpUntilReported(outcome));
        // An extra pump gives any second report time to land, so the single-element comparison
        // below catches a duplicate.
        pump();
        EXPECT_EQ(outcome.results, std::vector<bool>{c.expected});
        EXPECT_FALSE(outcome.offMainThread);
        EXPECT_FALSE(outcome.calledInsideValidate);
    }
    const auto requests = server.requests("/ok");
    // Two requests reach /ok: the direct probe and the one that followed /moved.
    ASSERT_EQ(requests.size(), 2u);
    // The probe asks with GET and no body, not with HEAD.
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].body.empty());
}

TEST_F(URLValidatorTest, RefusedConnectionIsInvalid) {
    int port = 0;
    {
        support::LoopbackServer closed;
        // Once `closed` is destroyed, nothing listens on this port, so the connection is refused.
        port = closed.port();
    }
    Outcome outcome;
    probe("http://127.0.0.1:" + std::to_string(port) + "/components.json", outcome);
    ASSERT_TRUE(pumpUntilReported(outcome));
    pump();
    EXPECT_EQ(outcome.results, std::vector<bool>{false});
    EXPECT_FALSE(outcome.offMainThread);
}

TEST_F(URLValidatorTest, AHeadCutOffBeforeItsEndIsInvalid) {
    support::RawLoopbackServer cut;
    Outcome outcome;
    probe(cut.url("/components.json"), outcome);
    ASSERT_TRUE(cut.waitForRequest());
    // Only part of a status line and header is sent. Closing after the client has taken those
    // bytes leaves the head unfinished.
    ASSERT_TRUE(cut.send("HTTP/1.1 200 OK\r\nContent-Ty"));
    ASSERT_TRUE(cut.waitUntilTaken());
    cut.close();
    ASSERT_TRUE(pumpUntilReported(outcome));
    pump();
    EXPECT_EQ(outcome.results, std::vector<bool>{false});
}

TEST_F(URLValidatorTest, SilentServerReportsNothingUntilTheConnectionEnds) {
    support::LoopbackAnswer silent;
    silent.neverAnswers = true;
    server.answer("/components.json", silent);
    Outcome outcome;
    probe(server.url("/components.json"), outcome);
    ASSERT_TRUE(server.waitForRequests("/components.json"));
    pump();
    // While the server holds the request open, nothing is reported.
    EXPECT_TRUE(outcome.results.empty());

    // Left alone, the request fails after the probe's 10-second request time-out.
    EXPECT_EQ(URLValidator::sessionConfiguration().timeoutIntervalForRequest, 10);

    // Stopping the server ends the open connection, which ends the task and yields false.
    server.stop();
    ASSERT_TRUE(pumpUntilReported(outcome));
    pump();
    EXPECT_EQ(outcome.results, std::vector<bool>{false});
}

TEST_F(URLValidatorTest, ConfigurationChangesOnlyTheRequestTimeOut) {
    // Every other field is compared against the platform defaults.
    const auto defaults = fnd::UrlSessionConfiguration::defaultSessionConfiguration();
    const auto probe = URLValidator::sessionConfiguration();
    EXPECT_EQ(probe.timeoutIntervalForRequest, 10);
    EXPECT_EQ(probe.timeoutIntervalForResource, defaults.timeoutIntervalForResource);
    EXPECT_EQ(probe.httpShouldSetCookies, defaults.httpShouldSetCookies);
    EXPECT_EQ(probe.httpMaximumRedirects, defaults.httpMaximumRedirects);
    EXPECT_EQ(probe.httpAdditionalHeaders, defaults.httpAdditionalHeaders);
    EXPECT_EQ(probe.httpCookieStorage, defaults.httpCookieStorage);
}

TEST_F(URLValidatorTest, ProbesReportSeparately) {
    server.answer("/ok", 200, "{}");
    Outcome first, second;
    probe(server.url("/ok"), first);
    probe(server.url("/missing"), second);
    // Without a callback the request still goes out.
    URLValidator::validate(*fnd::Url::fromString(server.url("/ok")), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !first.results.empty() && !second.results.empty(); }));
    ASSERT_TRUE(server.waitForRequests("/ok", 2));
    pump();
    EXPECT_EQ(first.results, std::vector<bool>{true});
    EXPECT_EQ(second.results, std::vector<bool>{false});
}

// The head decides; the task's later end (its time-out, since the body is never asked for) adds nothing.
TEST_F(URLValidatorTest, EndOfTaskAfterTheHeadReportsNothing) {
    server.answer("/ok", 200, "{}");
    std::vector<bool> results;
    auto delegate = URLValidatorDelegate::create([&](bool isValid) { results.push_back(isValid); });
    auto configuration = URLValidator::sessionConfiguration();
    // The short time-out matches the 0.2-second clock steps of `timeOut`, so the task ends within
    // a few rounds.
    configuration.timeoutIntervalForRequest = 0.2;
    auto session = fnd::UrlSession::create(configuration, delegate, fnd::DispatchQueue::main());
    auto task = session->dataTask(*fnd::Url::fromString(server.url("/ok")));
    task->resume();
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(timeOut(*task));
    pump();
    EXPECT_EQ(results, std::vector<bool>{true});
    // The task did fail by time-out, yet the results still hold only the earlier true.
    ASSERT_TRUE(task->error());
    EXPECT_EQ(task->error()->code, fnd::UrlErrorCode::timedOut);
}

// A file's response is not an HTTP response: the head decides nothing, the task's end gives false.
TEST_F(URLValidatorTest, ResponseThatIsNotHttpIsInvalidWhenTheTaskEnds) {
    std::vector<bool> results;
    auto delegate = URLValidatorDelegate::create([&](bool isValid) { results.push_back(isValid); });
    auto configuration = URLValidator::sessionConfiguration();
    configuration.timeoutIntervalForRequest = 0.2;
    auto session = fnd::UrlSession::create(configuration, delegate, fnd::DispatchQueue::main());
    // A file URL has no HTTP head, so only the task's end can report.
    auto task = session->dataTask(fnd::Url::fileURLWithPath(ORVI_SOURCE_DIR "/CMakeLists.txt"));
    task->resume();
    // The head is left unanswered, so the task ends at its time-out.
    ASSERT_TRUE(pumpUntil([&] { return task->response().has_value(); }));
    ASSERT_TRUE(timeOut(*task));
    pump();
    ASSERT_TRUE(task->response());
    EXPECT_FALSE(task->response()->isHttp);
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(URLValidatorTest, EndOfTaskWithoutAHeadIsInvalidEvenWithoutAnError) {
    std::vector<bool> results;
    auto delegate = URLValidatorDelegate::create([&](bool isValid) { results.push_back(isValid); });
    auto session =
        fnd::UrlSession::create(URLValidator::sessionConfiguration(), delegate, fnd::DispatchQueue::main());
    auto task = session->dataTask(*fnd::Url::fromString(server.url("/ok")));
    // The task is never resumed, so it has no response. Two completions without an error still
    // give just one false, which shows the delegate reports once.
    delegate->didCompleteWithError(session, task, std::nullopt);
    delegate->didCompleteWithError(session, task, std::nullopt);
    EXPECT_EQ(results, std::vector<bool>{false});
}

} // namespace
