#include "tests/support/RawLoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace support {

namespace {
// Bounds every wait in serve(), so the thread ends within a minute even if no client ever
// connects.
constexpr auto lifetime = std::chrono::seconds(60);
// Polls time out at this interval, so the closing flag and the deadline are checked often.
constexpr int pollStepMs = 50;
} // namespace

RawLoopbackServer::RawLoopbackServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the kernel picks a free one, which getsockname reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 1) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when the constructor throws, so the socket is closed here.
        if (m_listener >= 0)
            ::close(m_listener);
        throw std::runtime_error("RawLoopbackServer: no free port on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

RawLoopbackServer::~RawLoopbackServer() {
    // close() wakes serve(), and the join comes before the listener is closed because serve() may
    // still be polling it.
    close();
    m_thread.join();
    ::close(m_listener);
}

std::string RawLoopbackServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

// On the server's thread: one connection, its request head, then nothing but what send() writes.
void RawLoopbackServer::serve() {
    const auto end = std::chrono::steady_clock::now() + lifetime;
    auto closing = [this] {
        std::lock_guard lock(m_mutex);
        return m_closing;
    };
    int connection = -1;
    // Only one connection is accepted; any other stays in the backlog.
    while (connection < 0 && !closing() && std::chrono::steady_clock::now() < end) {
        pollfd listener{m_listener, POLLIN, 0};
        if (::poll(&listener, 1, pollStepMs) > 0)
            connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (connection < 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Published under the lock so send() can write to the connection.
        m_connection = connection;
    }
    std::string head;
    // Reading goes on after the head is complete, so a request body is gathered too; n <= 0 means
    // the peer closed or an error occurred.
    while (!closing() && std::chrono::steady_clock::now() < end) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, pollStepMs) <= 0)
            continue;
        char buffer[4096];
        const auto n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        std::lock_guard lock(m_mutex);
        m_request.append(buffer, static_cast<std::size_t>(n));
        // The head is complete at the first blank line; the flag is set only once.
        if (!m_headComplete && m_request.find("\r\n\r\n") != std::string::npos) {
            m_headComplete = true;
            m_changed.notify_all();
        }
    }
    std::unique_lock lock(m_mutex);
    // The connection stays open until close() or the deadline; setting m_connection to -1 then
    // makes later send() calls return false.
    m_changed.wait_until(lock, end, [this] { return m_closing; });
    ::close(m_connection);
    m_connection = -1;
}

bool RawLoopbackServer::waitForRequest(double realSeconds) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::duration<double>(realSeconds),
                              [this] { return m_headComplete; });
}

std::string RawLoopbackServer::request() const {
    std::lock_guard lock(m_mutex);
    return m_request;
}

// Loops over partial writes. MSG_NOSIGNAL makes a peer that has gone away give an error, not
// SIGPIPE.
bool RawLoopbackServer::send(std::string_view bytes) {
    std::lock_guard lock(m_mutex);
    while (m_connection >= 0 && !bytes.empty()) {
        const auto n = ::send(m_connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // False when there was no connection yet or it was already closed.
    return m_connection >= 0;
}

bool RawLoopbackServer::waitUntilTaken(double realSeconds) const {
    // The client's end of the connection, in the system's table: remote port ours, state established,
    // and the bytes it has not read yet in the second half of "tx_queue:rx_queue".
    auto unread = [this]() -> long {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        // Skips the table's heading line.
        std::getline(table, line);
        long total = -1;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            const auto colon = remote.find(':');
            if (state != "01" || colon == std::string::npos ||
                std::stoi(remote.substr(colon + 1), nullptr, 16) != m_port)
                continue;
            // total starts at -1 for "no such line"; the first match raises it to 0, then each
            // match adds its unread count, read as hex.
            total = std::max(total, 0L) + std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
        }
        return total;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    // -1 (no line found) keeps waiting as well, until the deadline.
    while (unread() != 0) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Only sets the flag and wakes waiters; serve() closes the connection on its own thread.
void RawLoopbackServer::close() {
    std::lock_guard lock(m_mutex);
    m_closing = true;
    m_changed.notify_all();
}

} // namespace support
