/*
 * An HTTP test server built on httplib that answers by path and records every request. A single
 * handler, registered for every method, records the request and wakes any waiters. It then looks
 * up the scripted answer under m_mutex and can hold the reply until a delay passes or stop() sets
 * m_stopping. m_changed carries both new requests and the stop signal. listen runs on its own
 * thread after binding in the constructor, and stop() joins it.
 */
#include "tests/support/LoopbackServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace support {

// Compares names without regard to case by lowering both sides, and returns the first match in the
// multimap's order.
std::optional<std::string> LoopbackRequest::header(const std::string& name) const {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    for (const auto& [key, value] : headers) {
        if (lower(key) == lower(name))
            return value;
    }
    return std::nullopt;
}

LoopbackServer::LoopbackServer() : m_server(std::make_unique<httplib::Server>()) {
    // One request per connection, so that no worker lingers on an idle keep-alive connection at stop.
    m_server->set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        // The query is split from the target by hand, so it stays exactly as sent.
        LoopbackRequest request;
        request.method = req.method;
        request.path = req.path;
        if (const auto q = req.target.find('?'); q != std::string::npos)
            request.query = req.target.substr(q + 1);
        for (const auto& [key, value] : req.headers)
            request.headers.emplace(key, value);
        request.body = req.body;

        std::unique_lock lock(m_mutex);
        // Every request is recorded and waiters are woken before the answer is looked up, so a 404
        // request is counted too.
        m_requests.push_back(request);
        m_changed.notify_all();
        auto found = m_answers.find(req.path);
        if (found == m_answers.end()) {
            res.status = 404;
            res.set_content("Not Found", "text/plain");
            return;
        }
        // A copy, so that a later answer() for this path cannot change a reply already under way.
        const LoopbackAnswer answer = found->second;
        if (answer.neverAnswers) {
            // wait releases the lock while blocked, so other requests and answer() calls go on
            // meanwhile.
            m_changed.wait(lock, [this] { return m_stopping; });
            res.status = 503;
            return;
        }
        if (answer.delaySeconds > 0) {
            // With the predicate, stop() ends the delay early.
            m_changed.wait_for(lock, std::chrono::duration<double>(answer.delaySeconds),
                               [this] { return m_stopping; });
        }
        // Unlocked before the response is built, so a slow reply does not block other handlers.
        lock.unlock();
        res.status = answer.status;
        if (answer.redirectTo) {
            // A redirect whose status is outside 300–399 is sent as 302.
            if (answer.status < 300 || answer.status > 399)
                res.status = 302;
            res.set_header("Location", *answer.redirectTo);
        }
        for (const auto& [name, value] : answer.headers)
            res.set_header(name, value);
        for (const auto& cookie : answer.setCookies)
            res.headers.emplace("Set-Cookie", cookie);
        res.set_content(answer.body, answer.contentType);
    };
    // The ".*" pattern sends every path of each method to the one handler.
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Patch(".*", handler);
    m_server->Options(".*", handler);

    // Bound and listening before the constructor returns: connections wait in the backlog.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    // bind_to_any_port gives a non-positive value when it fails.
    if (m_port <= 0)
        throw std::runtime_error("LoopbackServer: no free port on 127.0.0.1");
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        // Marks that listening is over, so stop() does not wait forever for a server that never
        // started running.
        m_listenEnded = true;
    });
}

LoopbackServer::~LoopbackServer() {
    stop();
}

void LoopbackServer::stop() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that waiters checking their predicate cannot miss it before
        // notify_all.
        m_stopping = true;
    }
    m_changed.notify_all();
    // After a first stop() the thread has been joined, so the destructor's second call returns
    // here.
    if (!m_thread.joinable())
        return;
    // The server only takes stop() once its accept loop runs, which it does within moments of starting.
    while (!m_server->is_running() && !m_listenEnded)
        std::this_thread::yield();
    m_server->stop();
    m_thread.join();
}

std::string LoopbackServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string LoopbackServer::url(const std::string& pathAndQuery) const {
    return baseUrl() + pathAndQuery;
}

void LoopbackServer::answer(const std::string& path, LoopbackAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

void LoopbackServer::answer(const std::string& path, int status, std::string body) {
    LoopbackAnswer a;
    a.status = status;
    a.body = std::move(body);
    answer(path, std::move(a));
}

std::vector<LoopbackRequest> LoopbackServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<LoopbackRequest> LoopbackServer::requests(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    std::vector<LoopbackRequest> matching;
    for (const auto& r : m_requests) {
        if (r.path == path)
            matching.push_back(r);
    }
    return matching;
}

// The count is checked again on each wake-up; the result is false if the time runs out first.
bool LoopbackServer::waitForRequests(const std::string& path, std::size_t count, double realSeconds) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::duration<double>(realSeconds), [&] {
        return static_cast<std::size_t>(std::count_if(m_requests.begin(), m_requests.end(),
                                                      [&](const auto& r) { return r.path == path; })) >=
               count;
    });
}

} // namespace support
