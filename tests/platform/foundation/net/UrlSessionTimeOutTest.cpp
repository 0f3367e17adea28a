/*
 * Checks the request time-out of a data task against a manual clock, with a loopback server that
 * either never answers or sends bytes when the test says. Each test starts a task through load,
 * waits until the server holds the request, then moves the clock with advance and reads the
 * Outcome that the completion fills in. staysOpen pumps the main queue for a short stretch of real
 * time, so a task that ended too early shows up before the next advance.
 */
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UrlSession.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClockTest.h"
#include "tests/support/RawLoopbackServer.h"

#include <gtest/gtest.h>

using namespace fnd;

namespace {

// The request time-out on the manual clock: silence for that long fails a task, any byte that
// arrives starts the wait again.
class UrlSessionTimeOutTest : public support::ManualClockTest {
protected:
    // Filled in by the completion handler. done is set last, after data, response and error.
    struct Outcome {
        bool done = false;
        std::optional<std::vector<std::uint8_t>> data;
        std::optional<UrlResponse> response;
        std::optional<Error> error;
    };

    // The Outcome is shared with the completion, so it outlives this call and the caller can read
    // it while pumping.
    std::shared_ptr<Outcome> load(const std::string& address, double timeout) {
        auto configuration = UrlSessionConfiguration::defaultSessionConfiguration();
        configuration.timeoutIntervalForRequest = timeout;
        auto session = UrlSession::create(configuration, nullptr, DispatchQueue::main());
        auto outcome = std::make_shared<Outcome>();
        session
            ->dataTask(*Url::fromString(address),
                       [outcome](auto data, auto response, auto error) {
                           outcome->data = std::move(data);
                           outcome->response = std::move(response);
                           outcome->error = std::move(error);
                           outcome->done = true;
                       })
            ->resume();
        return outcome;
    }
    // A short real-time look: nothing may have ended the task yet.
    bool staysOpen(const Outcome& outcome) {
        return !pumpUntil([&] { return outcome.done; }, 0.2);
    }
};

TEST_F(UrlSessionTimeOutTest, SilenceForTheWholeTimeOutFailsTheTask) {
    support::LoopbackServer server;
    support::LoopbackAnswer silent;
    silent.neverAnswers = true;
    server.answer("/silent", silent);
    auto outcome = load(server.url("/silent"), 10);
    // Waiting for the request first means the clock moves only once the task is waiting for an
    // answer.
    ASSERT_TRUE(server.waitForRequests("/silent"));

    // 9.9 of the 10 seconds leaves the task open. The next 0.1 reaches exactly 10, which is enough
    // to end it with timedOut and no response.
    advance(9.9);
    EXPECT_TRUE(staysOpen(*outcome));
    advance(0.1);
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }, 5));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, UrlErrorCode::timedOut);
    EXPECT_FALSE(outcome->response);
}

TEST_F(UrlSessionTimeOutTest, AStatusLineTrickledByteByByteIsWaitedFor) {
    support::RawLoopbackServer server;
    auto outcome = load(server.url("/slow"), 10);
    ASSERT_TRUE(server.waitForRequest());
    // rfind at position 0 is a prefix test: the request must begin with this request line.
    EXPECT_EQ(server.request().rfind("GET /slow HTTP/1.1\r\n", 0), 0u) << server.request();

    // One byte a second, 40 seconds in all, never 10 seconds without one.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nslow!";
    // Every byte but the last goes out one at a time, with one second on the clock after each, so
    // no gap comes near the 10 second time-out.
    for (std::size_t i = 0; i + 1 < answer.size(); ++i) {
        ASSERT_TRUE(server.send(answer.substr(i, 1)));
        // The task must have read the byte before the clock moves, or that second would count as
        // silence.
        ASSERT_TRUE(server.waitUntilTaken());
        advance(1);
    }
    EXPECT_TRUE(staysOpen(*outcome));
    // The last byte completes the five-byte body, so the task ends with the whole answer.
    ASSERT_TRUE(server.send(answer.substr(answer.size() - 1)));
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
    ASSERT_FALSE(outcome->error) << outcome->error->localizedDescription;
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(outcome->response->statusCode, 200);
    EXPECT_EQ(std::string(outcome->data->begin(), outcome->data->end()), "slow!");
}

TEST_F(UrlSessionTimeOutTest, TheWaitRestartsAtTheLastByte) {
    support::RawLoopbackServer server;
    auto outcome = load(server.url("/stalls"), 10);
    ASSERT_TRUE(server.waitForRequest());
    // 8 seconds of silence, still under the 10 second limit.
    advance(8);
    ASSERT_TRUE(server.send("HTTP/1.1 2"));
    ASSERT_TRUE(server.waitUntilTaken());
    // 17 seconds since the start, 9 since the bytes came.
    advance(9);
    EXPECT_TRUE(staysOpen(*outcome));
    // 11 more seconds make 20 since the bytes came, past the limit, so the task fails with
    // timedOut.
    advance(11);
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }, 5));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, UrlErrorCode::timedOut);
}

} // namespace
