/*
 * Checks the test-support LoopbackServer through real UrlSession loads. The server must record
 * each request's path, query and headers, send scripted headers after a delay, and release a
 * held-open request when it is destroyed. The start helper fires one load on the main queue and
 * returns a shared Result that the completion handler fills. Tests then pump the main run loop
 * until done is set.
 */
#include "tests/support/LoopbackServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlSession.h"

#include <gtest/gtest.h>

using namespace fnd;
using support::LoopbackAnswer;
using support::LoopbackServer;

namespace {
struct Result {
    bool done = false;
    std::optional<UrlResponse> response;
    std::optional<Error> error;
};

// Result is shared so the handler can fill it after start returns. The request's URL is always
// replaced by text, so the default file URL only gives a request to copy.
std::shared_ptr<Result> start(const std::string& text,
                              UrlRequest request = UrlRequest(Url::fileURLWithPath("/"))) {
    auto result = std::make_shared<Result>();
    request.url = *Url::fromString(text);
    UrlSession::create(UrlSessionConfiguration::defaultSessionConfiguration(), nullptr, DispatchQueue::main())
        ->dataTask(request,
                   [result](auto, auto response, auto error) {
                       result->response = response;
                       result->error = error;
                       result->done = true;
                   })
        ->resume();
    return result;
}
} // namespace

TEST(LoopbackServer, RecordsRequestsAndSendsScriptedHeadersAndDelays) {
    LoopbackServer server;
    LoopbackAnswer slow;
    slow.delaySeconds = 0.05;
    slow.headers = {{"X-Scripted", "1"}};
    server.answer("/slow", slow);

    UrlRequest request(Url::fileURLWithPath("/"));
    // The second value embeds CR LF and a further header line. The server must see neither
    // X-Injected nor X-Evil.
    request.allHTTPHeaderFields = {{"X-Client", "test"}, {"X-Injected", "a\r\nX-Evil: 1"}};
    auto result = start(server.url("/slow?a=1&b"), request);
    // A path that begins with "//" reaches the server as it is.
    auto doubled = start(server.url("//n/index.bundle?platform=ios"));
    ASSERT_TRUE(RunLoop::main()->runUntil([&] { return result->done && doubled->done; }, fnd::seconds(10)));

    ASSERT_TRUE(result->response);
    EXPECT_EQ(result->response->value("X-Scripted"), "1");
    auto received = server.requests("/slow");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].query, "a=1&b");
    // Header lookup on a recorded request ignores case.
    EXPECT_EQ(received[0].header("x-client"), "test");
    EXPECT_FALSE(received[0].header("X-Injected"));
    EXPECT_FALSE(received[0].header("X-Evil"));
    // The doubled slash stays part of the path and is not read as a host.
    ASSERT_EQ(server.requests("//n/index.bundle").size(), 1u);
    EXPECT_EQ(server.requests("//n/index.bundle")[0].query, "platform=ios");
}

TEST(LoopbackServer, StopsWhileARequestIsHeldOpen) {
    // Held by unique_ptr so it can be destroyed while the load still waits.
    auto server = std::make_unique<LoopbackServer>();
    LoopbackAnswer silent;
    silent.neverAnswers = true;
    server->answer("/silent", silent);
    auto result = start(server->url("/silent"));
    // The request must reach the server before the stop, so the stop ends the load rather than a
    // refused connection.
    ASSERT_TRUE(server->waitForRequests("/silent"));
    EXPECT_FALSE(result->done);
    server.reset();
    // Released at the stop, the client hears something other than a success.
    ASSERT_TRUE(RunLoop::main()->runUntil([&] { return result->done; }, fnd::seconds(10)));
    EXPECT_TRUE(result->error || result->response->statusCode != 200);
}
