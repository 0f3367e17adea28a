#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace support {

// A TCP server on 127.0.0.1 at a free port that takes one connection, reads its request head and
// then sends only the bytes a test hands it, when it hands them: for answers no HTTP server gives,
// such as a status line trickled one byte at a time. It closes after a minute unasked, and at once in
// its destructor.
class RawLoopbackServer {
public:
    RawLoopbackServer();
    ~RawLoopbackServer();
    RawLoopbackServer(const RawLoopbackServer&) = delete;
    RawLoopbackServer& operator=(const RawLoopbackServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `pathAndQuery`.
    std::string url(const std::string& pathAndQuery) const;

    // Waits (real time) until a client has connected and sent a whole request head.
    bool waitForRequest(double realSeconds = 10);
    // The request head as it arrived.
    std::string request() const;
    // Sends on the connection taken; false when there is none any more.
    bool send(std::string_view bytes);
    // Waits (real time) until the client has read everything sent to it: its socket's receive queue
    // on this machine is empty.
    bool waitUntilTaken(double realSeconds = 10) const;
    void close();

private:
    void serve();

    int m_listener = -1;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_connection = -1;
    std::string m_request;
    bool m_headComplete = false;
    bool m_closing = false;
    std::thread m_thread;
};

} // namespace support
