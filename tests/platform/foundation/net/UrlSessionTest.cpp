/*
 * Drives UrlSession end to end against a scripted loopback server, a raw socket server and local
 * files. The tests check responses, errors, time-outs, redirects, cancellation, body limits and
 * which queue each callback runs on. Most tests build a session that calls back on the main queue,
 * then pump the main run loop with pumpUntil until the callback sets a flag. For that reason,
 * callback state lives in a shared Outcome or delegate object. Delegate tests record the order of
 * the response, data, completion and invalidation calls. One test swaps the global clock for a
 * manual one and restores it on leaving.
 */
#include "platform/foundation/UrlSession.h"
#include "platform/foundation/UrlTransport.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/Gzip.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RawLoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <unistd.h>

using namespace fnd;
using support::LoopbackAnswer;
using support::LoopbackServer;

namespace {

// Holds one completion handler's arguments. Only load fills in onMainThread.
struct Outcome {
    bool done = false;
    std::optional<std::vector<std::uint8_t>> data;
    std::optional<UrlResponse> response;
    std::optional<Error> error;
    bool onMainThread = false;

    std::string body() const {
        return data ? std::string(data->begin(), data->end()) : std::string("<none>");
    }
};

// Runs the main run loop until done returns true or the limit passes, and returns false on the
// limit. Main-queue callbacks run only while this pumps.
bool pumpUntil(const std::function<bool()>& done, double realSeconds = 10) {
    return RunLoop::main()->runUntil(done, fnd::seconds(realSeconds));
}

// A text that fails to parse records a test failure, and a file URL for / comes back instead so
// the test can go on.
Url url(const std::string& text) {
    auto u = Url::fromString(text);
    EXPECT_TRUE(u) << text;
    return u.value_or(Url::fileURLWithPath("/"));
}

// This session's callbacks run on the main queue, so they fire only while the test pumps. timeout
// sets the session's per-request idle limit.
std::shared_ptr<UrlSession> mainQueueSession(double timeout = 10) {
    auto configuration = UrlSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = timeout;
    return UrlSession::create(configuration, nullptr, DispatchQueue::main());
}

// Runs one completion-handler task on the main queue and pumps until it ends.
Outcome load(const std::shared_ptr<UrlSession>& session, const UrlRequest& request) {
    // Shared with the handler so it lives as long as the task. If the pump hits its limit, the
    // copy returned still has done false.
    auto outcome = std::make_shared<Outcome>();
    session
        ->dataTask(request,
                   [outcome](auto data, auto response, auto error) {
                       outcome->data = std::move(data);
                       outcome->response = std::move(response);
                       outcome->error = std::move(error);
                       outcome->onMainThread = RunLoop::isMainThread();
                       outcome->done = true;
                   })
        ->resume();
    EXPECT_TRUE(pumpUntil([&] { return outcome->done; }));
    return *outcome;
}

Outcome load(const std::string& text, double timeout = 10) {
    return load(mainQueueSession(timeout), UrlRequest(url(text)));
}

// A port where nothing listens: a server's, once it has stopped.
int closedPort() {
    LoopbackServer server;
    return server.port();
}

} // namespace

TEST(UrlSession, StatusesAreResponsesAndBodiesArriveWhole) {
    LoopbackServer server;
    LoopbackAnswer ok;
    // The 300,003-byte body ends in a marker, so a cut-off tail would show.
    ok.body = std::string(300'000, 'x') + "end";
    ok.contentType = "application/json; charset=utf-8";
    ok.headers = {{"X-Extra", "yes"}};
    server.answer("/ok", ok);
    server.answer("/missing-page", 404, "gone");

    auto outcome = load(server.url("/ok?q=1"));
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription;
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(outcome.body(), ok.body);
    ASSERT_TRUE(outcome.response);
    EXPECT_TRUE(outcome.response->isHttp);
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(outcome.response->url.absoluteString(), server.url("/ok?q=1"));
    // The MIME type is the Content-Type without its charset parameter.
    EXPECT_EQ(outcome.response->mimeType, "application/json");
    // Response header lookup ignores case.
    EXPECT_EQ(outcome.response->value("x-extra"), "yes");
    EXPECT_EQ(outcome.response->expectedContentLength, static_cast<std::int64_t>(ok.body.size()));
    ASSERT_EQ(server.requests("/ok").size(), 1u);
    EXPECT_EQ(server.requests("/ok")[0].method, "GET");
    EXPECT_EQ(server.requests("/ok")[0].query, "q=1");

    // A 404 is a response, not an error, whether it was scripted or is the default for an unknown
    // path.
    for (const char* path : {"/missing-page", "/never-scripted"}) {
        auto missing = load(server.url(path));
        EXPECT_FALSE(missing.error) << path;
        ASSERT_TRUE(missing.response) << path;
        EXPECT_EQ(missing.response->statusCode, 404) << path;
    }
    EXPECT_EQ(load(server.url("/missing-page")).body(), "gone");
}

TEST(UrlSession, FollowsRedirects) {
    LoopbackServer server;
    LoopbackAnswer first;
    // The first redirect is relative with the default status, the second absolute with 301. The
    // response carries the final URL, and the server sees all three requests.
    first.redirectTo = "/second";
    server.answer("/first", first);
    LoopbackAnswer second;
    second.status = 301;
    second.redirectTo = server.url("/final");
    server.answer("/second", second);
    server.answer("/final", 200, "arrived");

    auto outcome = load(server.url("/first"));
    ASSERT_FALSE(outcome.error);
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(outcome.response->url.absoluteString(), server.url("/final"));
    EXPECT_EQ(outcome.body(), "arrived");
    EXPECT_EQ(server.requests().size(), 3u);

    LoopbackAnswer loop;
    loop.redirectTo = "/loop";
    server.answer("/loop", loop);
    // A path that redirects to itself never ends, so the session gives up with tooManyRedirects.
    auto looping = load(server.url("/loop"));
    ASSERT_TRUE(looping.error);
    EXPECT_EQ(looping.error->code, UrlErrorCode::tooManyRedirects);
}

TEST(UrlSession, ServerThatNeverAnswersTimesOutAfterTheIdleTime) {
    LoopbackServer server;
    LoopbackAnswer silent;
    silent.neverAnswers = true;
    server.answer("/silent", silent);

    // 0.3 seconds of silence is the idle limit here. A timed-out task has neither data nor a
    // response.
    auto outcome = load(server.url("/silent"), 0.3);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, ErrorDomain::url);
    EXPECT_EQ(outcome.error->code, UrlErrorCode::timedOut);
    EXPECT_FALSE(outcome.data);
    EXPECT_FALSE(outcome.response);

    // The request's own time-out wins over the session's.
    auto byRequest = load(mainQueueSession(600), UrlRequest(url(server.url("/silent")), 0.3));
    ASSERT_TRUE(byRequest.error);
    EXPECT_EQ(byRequest.error->code, UrlErrorCode::timedOut);
}

TEST(UrlSession, TransportFailuresAreErrors) {
    // Nothing listens on this port once closedPort returns, so the connection is refused.
    const int port = closedPort();
    auto refused = load("http://127.0.0.1:" + std::to_string(port) + "/components.json");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain, ErrorDomain::url);
    EXPECT_EQ(refused.error->code, UrlErrorCode::cannotConnectToHost);
    EXPECT_FALSE(refused.response);

    // ftp and a URL with no scheme are unsupported, while an http URL with an empty host is
    // malformed.
    struct Case {
        const char* text;
        long code;
    } cases[] = {
        {"ftp://127.0.0.1/file", UrlErrorCode::unsupportedUrl},
        {"relative/path", UrlErrorCode::unsupportedUrl},
        {"http:///no-host", UrlErrorCode::badUrl},
    };
    for (const auto& c : cases) {
        auto outcome = load(c.text);
        ASSERT_TRUE(outcome.error) << c.text;
        EXPECT_EQ(outcome.error->code, c.code) << c.text;
    }

    // A method that is not an HTTP token is refused before anything is sent.
    LoopbackServer server;
    UrlRequest request(url(server.url("/x")));
    // The method holds spaces and CR LF. The load must fail, and the server must record no request
    // at all.
    request.httpMethod = "GET /other HTTP/1.1\r\nX-Evil: 1\r\n";
    auto outcome = load(mainQueueSession(), request);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(server.requests().empty());
}

TEST(UrlSession, LoadsFileUrls) {
    // The process id keeps concurrent runs from sharing one file.
    const std::string path = testing::TempDir() + "orvi-net-file-" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path) << "from disk";
    auto outcome = load(mainQueueSession(), UrlRequest(Url::fileURLWithPath(path)));
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription;
    EXPECT_EQ(outcome.body(), "from disk");
    ASSERT_TRUE(outcome.response);
    // A file response is not HTTP and carries status 0.
    EXPECT_FALSE(outcome.response->isHttp);
    EXPECT_EQ(outcome.response->statusCode, 0);

    auto absent = load(mainQueueSession(), UrlRequest(Url::fileURLWithPath(path + ".absent")));
    ASSERT_TRUE(absent.error);
    std::remove(path.c_str());
}

TEST(UrlSession, CancelEndsTheTaskAsCancelled) {
    LoopbackServer server;
    LoopbackAnswer silent;
    silent.neverAnswers = true;
    server.answer("/silent", silent);
    auto session = mainQueueSession();

    auto outcome = std::make_shared<Outcome>();
    auto task =
        session->dataTask(url(server.url("/silent")), [outcome](auto data, auto response, auto error) {
            outcome->data = data;
            outcome->response = response;
            outcome->error = error;
            outcome->done = true;
        });
    // A new task stays suspended and does nothing until resume.
    EXPECT_EQ(task->state(), UrlSessionTaskState::suspended);
    task->resume();
    EXPECT_EQ(task->state(), UrlSessionTaskState::running);
    // Waiting until the server has the request makes the cancel land on a transfer in flight.
    ASSERT_TRUE(server.waitForRequests("/silent"));
    task->cancel();
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, UrlErrorCode::cancelled);
    EXPECT_FALSE(outcome->data);
    EXPECT_EQ(task->state(), UrlSessionTaskState::completed);

    // Cancelled before it starts: it completes as cancelled and sends nothing.
    auto never = std::make_shared<Outcome>();
    auto unstarted = session->dataTask(url(server.url("/unstarted")), [never](auto, auto, auto error) {
        never->error = error;
        never->done = true;
    });
    // Cancel comes before resume here, and resume afterwards still ends the task as cancelled
    // without sending it.
    unstarted->cancel();
    unstarted->resume();
    ASSERT_TRUE(pumpUntil([&] { return never->done; }));
    EXPECT_EQ(never->error->code, UrlErrorCode::cancelled);
    EXPECT_TRUE(server.requests("/unstarted").empty());
}

TEST(UrlSession, CallbacksRunOnTheNamedQueue) {
    LoopbackServer server;
    server.answer("/q", 200, "q");
    auto queue = DispatchQueue::create("test.callbacks");
    auto named = UrlSession::create(UrlSessionConfiguration::defaultSessionConfiguration(), nullptr, queue);
    // These are atomics because the handler runs on the named queue's thread while the main thread
    // pumps.
    std::atomic<bool> onQueue = false;
    std::atomic<bool> done = false;
    named
        ->dataTask(url(server.url("/q")),
                   [&](auto, auto, auto) {
                       onQueue = queue->isCurrent();
                       done = true;
                   })
        ->resume();
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    EXPECT_TRUE(onQueue);

    // No queue named, and the shared session: a background queue, never the main thread.
    for (const auto& session :
         {UrlSession::create(UrlSessionConfiguration::defaultSessionConfiguration()), UrlSession::shared()}) {
        std::atomic<bool> onMain = true;
        std::atomic<bool> finished = false;
        session
            ->dataTask(url(server.url("/q")),
                       [&](auto data, auto, auto) {
                           // A missing body counts as main-thread, so a failed load also fails
                           // this check.
                           onMain = RunLoop::isMainThread() || !data;
                           finished = true;
                       })
            ->resume();
        ASSERT_TRUE(pumpUntil([&] { return finished.load(); }));
        EXPECT_FALSE(onMain);
    }
}

TEST(UrlSession, AStalledTransferDoesNotHoldUpOthers) {
    LoopbackServer server;
    LoopbackAnswer silent;
    silent.neverAnswers = true;
    server.answer("/silent", silent);
    server.answer("/quick", 200, "quick");
    auto session = mainQueueSession();
    // This request stays open with no reply for the rest of the test.
    auto stalled = session->dataTask(url(server.url("/silent")), [](auto, auto, auto) {});
    stalled->resume();
    ASSERT_TRUE(server.waitForRequests("/silent"));

    int completed = 0;
    for (int i = 0; i < 8; ++i) {
        session
            ->dataTask(url(server.url("/quick")),
                       [&](auto data, auto, auto) {
                           if (data && std::string(data->begin(), data->end()) == "quick")
                               ++completed;
                       })
            ->resume();
    }
    // All eight quick loads must finish while the silent one is still held open on the same
    // session.
    ASSERT_TRUE(pumpUntil([&] { return completed == 8; }));
    EXPECT_EQ(stalled->state(), UrlSessionTaskState::running);
    stalled->cancel();
}

namespace {

// Records every delegate call, in order, and whether it ran on the main thread.
class RecordingDelegate : public UrlSessionDataDelegate {
public:
    // nullopt never calls the response's completion handler, so the task is left waiting on the
    // delegate.
    std::optional<UrlSessionResponseDisposition> disposition = UrlSessionResponseDisposition::allow;
    // When set, the session is told to finish and invalidate from inside the response callback.
    bool finishOnResponse = false;
    std::vector<std::string> events;
    std::string body;
    std::optional<UrlResponse> response;
    std::optional<Error> error;
    bool completed = false;
    bool invalidated = false;
    bool allOnMain = true;

    void didReceiveResponse(const std::shared_ptr<UrlSession>& session,
                            const std::shared_ptr<UrlSessionDataTask>&, const UrlResponse& r,
                            std::function<void(UrlSessionResponseDisposition)> completionHandler) override {
        note("response");
        response = r;
        if (finishOnResponse)
            session->finishTasksAndInvalidate();
        if (disposition)
            completionHandler(*disposition);
    }
    void didReceiveData(const std::shared_ptr<UrlSession>&, const std::shared_ptr<UrlSessionDataTask>&,
                        const std::vector<std::uint8_t>& data) override {
        // Consecutive chunks collapse into one "data" event, so the expected order does not depend
        // on how the body was split.
        if (events.empty() || events.back() != "data")
            note("data");
        body.append(data.begin(), data.end());
    }
    void didCompleteWithError(const std::shared_ptr<UrlSession>&, const std::shared_ptr<UrlSessionDataTask>&,
                              const std::optional<Error>& e) override {
        note("complete");
        error = e;
        completed = true;
    }
    void didBecomeInvalidWithError(const std::shared_ptr<UrlSession>&, const std::optional<Error>&) override {
        note("invalid");
        invalidated = true;
    }

private:
    // allOnMain stays false once any call has run off the main thread.
    void note(const std::string& event) {
        events.push_back(event);
        allOnMain = allOnMain && RunLoop::isMainThread();
    }
};

// The session holds the delegate and delivers its calls on the main queue.
std::shared_ptr<UrlSession> delegateSession(const std::shared_ptr<RecordingDelegate>& delegate,
                                            double timeout = 10) {
    auto configuration = UrlSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = timeout;
    return UrlSession::create(configuration, delegate, DispatchQueue::main());
}

} // namespace

TEST(UrlSessionDelegate, HearsResponseDataAndCompletionInOrderOnItsQueue) {
    LoopbackServer server;
    const std::string body(200'000, 'b');
    server.answer("/data", 200, body);
    server.answer("/empty", 204, "");

    // A 200 with a body hears response, data, complete and invalid. A 204 with no body skips the
    // data event.
    for (const auto& [path, expectedEvents, expectedBody] :
         {std::tuple{"/data", std::vector<std::string>{"response", "data", "complete", "invalid"}, body},
          std::tuple{"/empty", std::vector<std::string>{"response", "complete", "invalid"}, std::string()}}) {
        auto delegate = std::make_shared<RecordingDelegate>();
        std::weak_ptr<RecordingDelegate> weakDelegate = delegate;
        {
            // The test's session pointer is dropped at the end of this block, right after
            // finishTasksAndInvalidate. The task still runs and reports without the test holding
            // the session.
            auto session = delegateSession(delegate);
            session->dataTask(url(server.url(path)))->resume();
            session->finishTasksAndInvalidate();
        }
        ASSERT_TRUE(pumpUntil([&] { return delegate->invalidated; })) << path;
        EXPECT_EQ(delegate->events, expectedEvents) << path;
        EXPECT_EQ(delegate->body, expectedBody) << path;
        EXPECT_FALSE(delegate->error) << path;
        EXPECT_TRUE(delegate->allOnMain) << path;
        // Dropping the test's own reference leaves only the session able to keep the delegate
        // alive.
        delegate.reset();
        // The session let its delegate go once invalid (the posted call may still be unwinding).
        EXPECT_TRUE(pumpUntil([&] { return weakDelegate.expired(); })) << path;
    }
}

TEST(UrlSessionDelegate, UnansweredResponseWaitsUntilTheRequestTimeOut) {
    LoopbackServer server;
    server.answer("/components.json", 200, "{}");
    auto delegate = std::make_shared<RecordingDelegate>();
    // No disposition is given, so the response is never allowed and no body is delivered.
    delegate->disposition.reset();
    delegate->finishOnResponse = true;
    // On the manual clock, so that a slow start (a sanitizer build) does not count.
    auto clock = ManualClock::create();
    Clock::install(clock);
    // Puts a real clock back when the test leaves, including on a failed ASSERT.
    struct RealTimeAgain {
        ~RealTimeAgain() { Clock::install(RealClock::create()); }
    } realTimeAgain;
    delegateSession(delegate, 0.3)->dataTask(url(server.url("/components.json")))->resume();

    ASSERT_TRUE(pumpUntil([&] { return delegate->response.has_value(); }));
    EXPECT_FALSE(delegate->completed);
    // Still in flight, but waiting on its delegate, not at work.
    EXPECT_EQ(detail::UrlTransport::transfersInFlight(), 1);
    // The under-way count may take a few pumps to reach 0, while the in-flight count stays at 1.
    EXPECT_TRUE(pumpUntil([] { return detail::UrlTransport::transfersUnderWay() == 0; }));
    EXPECT_EQ(detail::UrlTransport::transfersInFlight(), 1);
    // The body may come in after the head and start the wait again: time passes until the task ends.
    ASSERT_TRUE(pumpUntil([&] {
        clock->advance(fnd::seconds(0.3));
        return delegate->invalidated;
    }));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"response", "complete", "invalid"}));
    EXPECT_EQ(delegate->response->statusCode, 200);
    // The body stays empty because the response was never allowed.
    EXPECT_TRUE(delegate->body.empty());
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code, UrlErrorCode::timedOut);
    // Both counters fall back to 0 once the task has ended.
    EXPECT_TRUE(pumpUntil([] { return detail::UrlTransport::transfersInFlight() == 0; }));
    EXPECT_EQ(detail::UrlTransport::transfersUnderWay(), 0);
}

TEST(UrlSessionDelegate, CancelDispositionEndsTheTask) {
    LoopbackServer server;
    server.answer("/data", 200, "body");
    auto delegate = std::make_shared<RecordingDelegate>();
    // cancel ends the task right after the response, with no data event. No invalid event follows,
    // since nothing invalidates this session.
    delegate->disposition = UrlSessionResponseDisposition::cancel;
    delegateSession(delegate)->dataTask(url(server.url("/data")))->resume();
    ASSERT_TRUE(pumpUntil([&] { return delegate->completed; }));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"response", "complete"}));
    EXPECT_EQ(delegate->error->code, UrlErrorCode::cancelled);
}

TEST(UrlSessionDelegate, ConnectionRefusedCompletesWithoutAResponse) {
    auto delegate = std::make_shared<RecordingDelegate>();
    delegateSession(delegate)
        ->dataTask(url("http://127.0.0.1:" + std::to_string(closedPort()) + "/"))
        ->resume();
    ASSERT_TRUE(pumpUntil([&] { return delegate->completed; }));
    // A refused connection gives only a completion, with no response event.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"complete"}));
    EXPECT_EQ(delegate->error->code, UrlErrorCode::cannotConnectToHost);
}

TEST(UrlSession, InvalidateAndCancelEndsRunningTasksAndRefusesNewOnes) {
    LoopbackServer server;
    LoopbackAnswer silent;
    silent.neverAnswers = true;
    server.answer("/silent", silent);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto session = delegateSession(delegate);
    session->dataTask(url(server.url("/silent")))->resume();
    ASSERT_TRUE(server.waitForRequests("/silent"));
    // The running task completes as cancelled before the invalid event.
    session->invalidateAndCancel();
    ASSERT_TRUE(pumpUntil([&] { return delegate->invalidated; }));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"complete", "invalid"}));
    EXPECT_EQ(delegate->error->code, UrlErrorCode::cancelled);

    bool done = false;
    std::optional<Error> error;
    session
        ->dataTask(url(server.url("/silent")),
                   [&](auto, auto, auto e) {
                       error = e;
                       done = true;
                   })
        ->resume();
    // A task made after invalidation completes with an error and sends nothing, so the server
    // still counts one request.
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(server.requests("/silent").size(), 1u);
}

TEST(UrlSession, AHeadThatNeverReachesItsEndIsALostConnection) {
    // Each is all the server sends before it closes the connection.
    const std::string heads[] = {
        "HTTP/1.1 200 OK\r\nContent-Ty",
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n",
        "HTTP/1.1 200 OK\r\n",
        "HTTP/1.1 20",
    };
    // The cuts fall inside a header name, after a whole header, after the status line and inside
    // the status code. None reaches the blank line that ends a head.
    for (const auto& head : heads) {
        SCOPED_TRACE(::testing::PrintToString(head));
        // Waits for the request, sends the partial head, waits until the client has taken it, then
        // closes. An ASSERT here returns from this lambda only.
        auto serveAndClose = [&head](support::RawLoopbackServer& server) {
            ASSERT_TRUE(server.waitForRequest());
            ASSERT_TRUE(server.send(head));
            ASSERT_TRUE(server.waitUntilTaken());
            server.close();
        };
        {
            support::RawLoopbackServer server;
            auto outcome = std::make_shared<Outcome>();
            mainQueueSession()
                ->dataTask(url(server.url("/cut")),
                           [outcome](auto data, auto response, auto error) {
                               outcome->data = std::move(data);
                               outcome->response = std::move(response);
                               outcome->error = std::move(error);
                               outcome->done = true;
                           })
                ->resume();
            serveAndClose(server);
            ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->code, UrlErrorCode::networkConnectionLost);
            EXPECT_EQ(outcome->error->localizedDescription, "The network connection was lost.");
            // No response is reported, since the head never ended.
            EXPECT_FALSE(outcome->response);
            EXPECT_FALSE(outcome->data);
        }
        {
            support::RawLoopbackServer server;
            auto delegate = std::make_shared<RecordingDelegate>();
            delegateSession(delegate)->dataTask(url(server.url("/cut")))->resume();
            serveAndClose(server);
            ASSERT_TRUE(pumpUntil([&] { return delegate->completed; }));
            // The delegate likewise hears no response event, only the completion.
            EXPECT_EQ(delegate->events, (std::vector<std::string>{"complete"}));
            ASSERT_TRUE(delegate->error);
            EXPECT_EQ(delegate->error->code, UrlErrorCode::networkConnectionLost);
        }
    }
}

TEST(UrlSession, ABodyPastTheRequestsLimitFailsCountedUnpacked) {
    LoopbackServer server;
    // 1 << 20 is 1,048,576 bytes, and the limit is inclusive: exactly that many fits and one more
    // fails.
    constexpr std::uint64_t limit = 1 << 20;
    auto gzipAnswer = [](std::uint64_t unpacked) {
        LoopbackAnswer answer;
        answer.body = support::gzipped("", ' ', unpacked);
        answer.contentType = "application/octet-stream";
        answer.headers = {{"Content-Encoding", "gzip"}};
        return answer;
    };
    server.answer("/exact", 200, std::string(limit, 'e'));
    server.answer("/over", 200, std::string(limit + 1, 'o'));
    // Packed answers count their unpacked size. This one unpacks to exactly the limit, and the
    // bomb to 64 times it.
    server.answer("/packed-exact", gzipAnswer(limit));
    // 64 KiB on the wire, 64 MiB unpacked.
    server.answer("/packed-bomb", gzipAnswer(std::uint64_t(64) << 20));

    struct Case {
        const char* path;
        bool fits;
    } cases[] = {{"/exact", true}, {"/over", false}, {"/packed-exact", true}, {"/packed-bomb", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        UrlRequest request(url(server.url(c.path)));
        // The limit belongs to the request, so the delegate run below reuses it.
        request.maximumBodyLength = limit;
        auto outcome = load(mainQueueSession(), request);
        if (c.fits) {
            ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription;
            ASSERT_TRUE(outcome.data);
            EXPECT_EQ(outcome.data->size(), limit);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code, UrlErrorCode::dataLengthExceedsMaximum);
            // A body over the limit yields no data at all, not a body cut at the limit.
            EXPECT_FALSE(outcome.data);
        }

        // A delegate hears no more than the limit before the end.
        auto delegate = std::make_shared<RecordingDelegate>();
        delegateSession(delegate)->dataTask(request)->resume();
        ASSERT_TRUE(pumpUntil([&] { return delegate->completed; }));
        // Even when the load fails, the delegate is handed at most limit bytes.
        EXPECT_LE(delegate->body.size(), limit);
        EXPECT_EQ(delegate->error.has_value(), !c.fits);
    }
    // Without a limit the whole body arrives.
    server.answer("/packed-whole", gzipAnswer(std::uint64_t(8) << 20));
    // 8 MiB is 8,388,608 bytes unpacked, eight times the earlier limit, and this request sets
    // none.
    auto whole = load(mainQueueSession(), UrlRequest(url(server.url("/packed-whole"))));
    ASSERT_FALSE(whole.error) << whole.error->localizedDescription;
    ASSERT_TRUE(whole.data);
    EXPECT_EQ(whole.data->size(), std::size_t(8) << 20);
}

namespace {

// Counts what arrives, on a queue of its own, and keeps none of it.
class CountingDelegate : public UrlSessionDataDelegate {
public:
    // Atomic because this delegate's session names no queue, so its calls arrive on a background
    // queue while the main thread reads.
    std::atomic<std::uint64_t> bytes = 0;
    std::atomic<bool> completed = false;

    void didReceiveData(const std::shared_ptr<UrlSession>&, const std::shared_ptr<UrlSessionDataTask>&,
                        const std::vector<std::uint8_t>& data) override {
        // Only the size is kept, so an 8 GiB body never has to fit in memory.
        bytes += data.size();
    }
    void didCompleteWithError(const std::shared_ptr<UrlSession>&, const std::shared_ptr<UrlSessionDataTask>&,
                              const std::optional<Error>&) override {
        completed = true;
    }
};

} // namespace

TEST(UrlSession, AHugeTransferLeavesTheOthersTheirTurn) {
    LoopbackServer server;
    LoopbackAnswer huge;
    // 8 MiB on the wire that unpack to 8 GiB, read with no limit.
    huge.body = support::gzipped("", ' ', std::uint64_t(8) << 30);
    huge.contentType = "application/octet-stream";
    huge.headers = {{"Content-Encoding", "gzip"}};
    server.answer("/huge", huge);
    server.answer("/quick", 200, "quick");

    auto counter = std::make_shared<CountingDelegate>();
    // No queue is named, so the counter's calls run off the main thread and leave the main run
    // loop to the quick loads.
    auto hugeTask = UrlSession::create(UrlSessionConfiguration::defaultSessionConfiguration(), counter)
                        ->dataTask(url(server.url("/huge")));
    hugeTask->resume();
    // Waiting for the first bytes puts the huge transfer under way before the quick loads start.
    ASSERT_TRUE(pumpUntil([&] { return counter->bytes > 0; }));

    auto session = mainQueueSession();
    int completed = 0;
    for (int i = 0; i < 8; ++i) {
        session
            ->dataTask(url(server.url("/quick")),
                       [&](auto data, auto, auto) {
                           if (data && std::string(data->begin(), data->end()) == "quick")
                               ++completed;
                       })
            ->resume();
    }
    // The limit is longer than the default 10 seconds because these loads share the transport with
    // the huge one.
    ASSERT_TRUE(pumpUntil([&] { return completed == 8; }, 60));
    // The huge transfer must still be running, or the quick loads would not have been tested
    // alongside it.
    EXPECT_FALSE(counter->completed) << counter->bytes << " bytes of the huge one had arrived";
    // The wait after cancelling confirms the delegate still hears the completion.
    hugeTask->cancel();
    EXPECT_TRUE(pumpUntil([&] { return counter->completed.load(); }));
}
