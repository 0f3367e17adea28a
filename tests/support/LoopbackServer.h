#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace support {

// What the server sends for one path.
struct LoopbackAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    // Seconds to wait before answering (real time, cut short when the server stops).
    double delaySeconds = 0;
    // Answers with a redirect (302 unless `status` is another 3xx) to this address or path.
    std::optional<std::string> redirectTo;
    // Each becomes one Set-Cookie header field, such as "session=abc; Path=/".
    std::vector<std::string> setCookies;
    // Takes the request and holds the connection without sending a byte until the server stops.
    bool neverAnswers = false;
};

// One request as the server received it.
struct LoopbackRequest {
    std::string method;
    std::string path;  // decoded, without the query
    std::string query; // as sent, without "?"; empty when none
    std::multimap<std::string, std::string> headers;
    std::string body;

    std::optional<std::string> header(const std::string& name) const;
};

// An HTTP server on 127.0.0.1 at a free port, for tests: scripted answers by path (404 for any other),
// every request recorded. It stops in its destructor, also while requests are held unanswered.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    // baseUrl() followed by `pathAndQuery`, which begins with "/".
    std::string url(const std::string& pathAndQuery) const;

    // Any thread; a later answer for the same path replaces the earlier one.
    void answer(const std::string& path, LoopbackAnswer answer);
    void answer(const std::string& path, int status, std::string body);

    std::vector<LoopbackRequest> requests() const;
    std::vector<LoopbackRequest> requests(const std::string& path) const;
    // Waits (real time) until `count` requests for `path` have arrived.
    bool waitForRequests(const std::string& path, std::size_t count = 1, double realSeconds = 10) const;

    // Releases held requests and stops; the destructor calls it.
    void stop();

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded = false;
    int m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, LoopbackAnswer> m_answers;
    std::vector<LoopbackRequest> m_requests;
    bool m_stopping = false;
};

} // namespace support
