/*
 * Checks HttpCookieStorage both as filled by real responses and as set by hand. The first test
 * clears the process-wide shared store and loads a loopback page that sets cookies through a
 * default session. It then checks what was stored, which cookies match a URL, what the session
 * sends back in the Cookie header and how deletions change that. The second test uses a fresh
 * store for setCookie, URL matching and removeAllCookies. It then shows that an ephemeral
 * configuration brings a jar of its own that the shared store never sees.
 */
#include "platform/foundation/HttpCookieStorage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlSession.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fnd;
using support::LoopbackAnswer;
using support::LoopbackServer;

namespace {

// The handler captures by reference, which holds only because this helper pumps the main run loop
// until done is set or 10 seconds pass.
void get(const std::shared_ptr<UrlSession>& session, const std::string& text) {
    bool done = false;
    session
        ->dataTask(*Url::fromString(text),
                   [&](auto, auto, auto error) {
                       EXPECT_FALSE(error) << text;
                       done = true;
                   })
        ->resume();
    ASSERT_TRUE(RunLoop::main()->runUntil([&] { return done; }, fnd::seconds(10)));
}

std::shared_ptr<UrlSession> session(UrlSessionConfiguration configuration) {
    return UrlSession::create(std::move(configuration), nullptr, DispatchQueue::main());
}

// Sorted name=value strings let the checks ignore the order the store returns.
std::vector<std::string> names(std::vector<HttpCookie> cookies) {
    std::vector<std::string> out;
    for (const auto& c : cookies)
        out.push_back(c.name + "=" + c.value);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(HttpCookieStorage, KeepsWhatServersSetSendsItBackAndDeletes) {
    LoopbackServer server;
    LoopbackAnswer setting;
    // Max-Age=0 expires at once, so "gone" must never be stored.
    setting.setCookies = {"session=abc; Path=/", "scoped=1; Path=/app", "secret=s; Path=/; HttpOnly",
                          "gone=x; Path=/; Max-Age=0"};
    server.answer("/login", setting);
    server.answer("/app/page", 200, "page");
    server.answer("/other", 200, "other");

    auto storage = HttpCookieStorage::sharedHTTPCookieStorage();
    // The shared store lives for the whole process, so it is cleared before anything is counted.
    storage->removeAllCookies();
    auto loader = session(UrlSessionConfiguration::defaultSessionConfiguration());
    get(loader, server.url("/login"));

    auto cookies = storage->cookies();
    EXPECT_EQ(names(cookies), (std::vector<std::string>{"scoped=1", "secret=s", "session=abc"}));
    for (const auto& c : cookies) {
        EXPECT_EQ(c.domain, "127.0.0.1");
        EXPECT_EQ(c.path, c.name == "scoped" ? "/app" : "/");
        EXPECT_EQ(c.isHTTPOnly, c.name == "secret");
        EXPECT_FALSE(c.expiresDate);
    }
    // "scoped" is left out because its /app path does not cover /other. The HttpOnly cookie is
    // still returned.
    EXPECT_EQ(names(storage->cookies(*Url::fromString(server.url("/other")))),
              (std::vector<std::string>{"secret=s", "session=abc"}));

    get(loader, server.url("/app/page"));
    auto sent = server.requests("/app/page").at(0).header("Cookie").value_or("");
    EXPECT_NE(sent.find("session=abc"), std::string::npos) << sent;
    EXPECT_NE(sent.find("scoped=1"), std::string::npos) << sent;

    // This local hides the session() helper until the end of the test.
    auto session = *std::find_if(cookies.begin(), cookies.end(), [](auto& c) { return c.name == "session"; });
    storage->deleteCookie(session);
    EXPECT_EQ(names(storage->cookies()), (std::vector<std::string>{"scoped=1", "secret=s"}));
    get(loader, server.url("/other"));
    // The comparison is exact: "secret=s" alone, without the deleted cookie or the /app-scoped
    // one.
    EXPECT_EQ(server.requests("/other").at(0).header("Cookie").value_or(""), "secret=s");

    // Every cookie deleted one at a time leaves none, and nothing is sent after.
    for (const auto& c : storage->cookies())
        storage->deleteCookie(c);
    EXPECT_TRUE(storage->cookies().empty());
    get(loader, server.url("/other"));
    // at(1) is the second /other request, made after every cookie was deleted. The Cookie header
    // is absent, not empty.
    EXPECT_FALSE(server.requests("/other").at(1).header("Cookie"));
}

TEST(HttpCookieStorage, SetCookieAndRemoveAllAndEphemeralJars) {
    auto storage = HttpCookieStorage::create();
    HttpCookie cookie{"token", "t1", ".example.com", "/", true, false, 4102444800};
    storage->setCookie(cookie);
    storage->setCookie({"plain", "p", "example.com", "/", false, false, std::nullopt});
    // A tab in the name keeps this cookie out of the store, as the count of 2 shows.
    storage->setCookie({"bad\tname", "x", "example.com", "/", false, false, std::nullopt});
    auto cookies = storage->cookies();
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(names(cookies), (std::vector<std::string>{"plain=p", "token=t1"}));
    auto token = *std::find_if(cookies.begin(), cookies.end(), [](auto& c) { return c.name == "token"; });
    // The stored cookie compares equal to the one set, flags and expiry included.
    EXPECT_EQ(token, cookie);

    EXPECT_EQ(names(storage->cookies(*Url::fromString("https://api.example.com/x"))),
              (std::vector<std::string>{"token=t1"}));
    EXPECT_EQ(names(storage->cookies(*Url::fromString("http://example.com/"))),
              (std::vector<std::string>{"plain=p"}));
    storage->removeAllCookies();
    EXPECT_TRUE(storage->cookies().empty());

    // An ephemeral session's cookies stay out of the shared store.
    LoopbackServer server;
    LoopbackAnswer setting;
    setting.setCookies = {"private=1; Path=/"};
    server.answer("/set", setting);
    HttpCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
    auto configuration = UrlSessionConfiguration::ephemeralSessionConfiguration();
    // The jar pointer is kept so it can still be read after the session built from this
    // configuration has run.
    auto jar = configuration.httpCookieStorage;
    get(session(configuration), server.url("/set"));
    EXPECT_EQ(names(jar->cookies()), (std::vector<std::string>{"private=1"}));
    EXPECT_TRUE(HttpCookieStorage::sharedHTTPCookieStorage()->cookies().empty());
}
