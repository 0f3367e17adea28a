#include "platform/foundation/UrlTransport.h"

#include "platform/foundation/UrlSession.h"
#include "platform/foundation/UrlSessionDataTask.h"

#include <curl/curl.h>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdlib>

namespace fnd::detail {

void ensureCurlInitialized();

namespace {

// Codes of the URL domain that Error.h does not name.
constexpr long fileDoesNotExist = -1100;
constexpr long secureConnectionFailed = -1200;

Error urlError(long code, std::string description) {
    return Error{ErrorDomain::url, code, std::move(description)};
}

Error errorFor(CURLcode code, const std::string& detail) {
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return urlError(UrlErrorCode::cannotConnectToHost, "Could not connect to the server.");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return urlError(UrlErrorCode::cannotFindHost,
                        "A server with the specified hostname could not be found.");
    case CURLE_OPERATION_TIMEDOUT:
        return urlError(UrlErrorCode::timedOut, "The request timed out.");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return urlError(UrlErrorCode::unsupportedUrl, "unsupported URL");
    case CURLE_URL_MALFORMAT:
        return urlError(UrlErrorCode::badUrl, "bad URL");
    case CURLE_TOO_MANY_REDIRECTS:
        return urlError(UrlErrorCode::tooManyRedirects, "too many HTTP redirects");
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return urlError(UrlErrorCode::networkConnectionLost, "The network connection was lost.");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return urlError(UrlErrorCode::badServerResponse, "The server returned a bad response.");
    case CURLE_FILE_COULDNT_READ_FILE:
        return urlError(fileDoesNotExist, "The requested URL was not found on this server.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return urlError(secureConnectionFailed,
                        "An SSL error has occurred and a secure connection to the server cannot be made.");
    default:
        return urlError(UrlErrorCode::unknown, detail.empty() ? curl_easy_strerror(code) : detail);
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// An HTTP token (RFC 9110): what a method or a header name may be made of.
bool isToken(std::string_view text) {
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

std::size_t headerCallback(char* buffer, std::size_t size, std::size_t count, void* user) {
    return UrlTransport::instance().onHeader(*static_cast<UrlTransfer*>(user),
                                             std::string_view(buffer, size * count));
}

std::size_t writeCallback(char* buffer, std::size_t size, std::size_t count, void* user) {
    return UrlTransport::instance().onWrite(*static_cast<UrlTransfer*>(user), buffer, size * count);
}

// libcurl's own sockets: the transport watches what arrives on them.
int sockoptCallback(void*, curl_socket_t socket, curlsocktype purpose) {
    if (purpose == CURLSOCKTYPE_IPCXN)
        UrlTransport::instance().onSocketOpened(socket);
    return CURL_SOCKOPT_OK;
}

int closeSocketCallback(void*, curl_socket_t socket) {
    UrlTransport::instance().onSocketClosing(socket);
    return ::close(socket);
}

// Called for a new connection and for one taken again from the cache, before the request goes out.
int prereqCallback(void* user, char*, char*, int remotePort, int localPort) {
    UrlTransport::instance().onConnectionReady(*static_cast<UrlTransfer*>(user), localPort, remotePort);
    return CURL_PREREQFUNC_OK;
}

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// Every byte the connection has taken in, or nothing when the system cannot tell.
std::optional<std::uint64_t> bytesReceivedOn(int socket) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return std::nullopt;
    return info.tcpi_bytes_received;
}

// What one transfer may take in one round of the loop before the others have their turn.
constexpr std::size_t roundBudget = std::size_t(1) << 20;
// The size of the pieces a gathered body grows by.
constexpr std::size_t bodyChunkSize = std::size_t(4) << 20;

Duration secondsToDuration(double seconds) {
    // Zero or less means the platform's default.
    if (!(seconds > 0))
        seconds = 60;
    seconds = std::min(seconds, 1e7);
    return fnd::seconds(seconds);
}

} // namespace

UrlTransport& UrlTransport::instance() {
    // Kept for the life of the process; its thread never ends.
    static auto* transport = new UrlTransport;
    return *transport;
}

UrlTransport::UrlTransport() {
    ensureCurlInitialized();
    m_multi = curl_multi_init();
    m_thread = std::thread([this] { run(); });
    m_thread.detach();
    // A manual clock's move may make a time-out due.
    Clock::observeMoves([this] { curl_multi_wakeup(static_cast<CURLM*>(m_multi)); });
    // At exit the process tears down the queues that callbacks go to, so the transport stops first.
    std::atexit([] { instance().stopForExit(); });
}

void UrlTransport::stopForExit() {
    std::unique_lock lock(m_mutex);
    m_exiting = true;
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    m_exited.wait_for(lock, std::chrono::seconds(2), [this] { return m_stopped; });
}

void UrlTransport::post(std::function<void()> command) {
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

namespace {
std::atomic<int> g_inFlight{0};
// Of those, the ones whose response waits for its delegate's answer, and answers on their way here.
std::atomic<int> g_awaiting{0};
std::atomic<int> g_answering{0};
std::atomic<std::uint64_t> g_started{0};
}

int UrlTransport::transfersInFlight() { return g_inFlight.load(); }
std::uint64_t UrlTransport::transfersStarted() { return g_started.load(); }

int UrlTransport::transfersUnderWay() {
    // Read in this order, against the order they change in: an answer is counted before its
    // transfer stops waiting, and a transfer waits only once its response is on the delegate's queue.
    const int answering = g_answering.load();
    const int awaiting = g_awaiting.load();
    return g_inFlight.load() - awaiting + answering;
}

void UrlTransport::start(const std::shared_ptr<UrlSessionDataTask>& task) {
    ++g_inFlight;
    ++g_started;
    auto transfer = std::make_shared<UrlTransfer>();
    transfer->task = task;
    transfer->clock = Clock::current();
    transfer->startedAt = transfer->clock->now();
    {
        std::lock_guard lock(task->m_mutex);
        task->m_transfer = transfer;
        transfer->gathersBody = static_cast<bool>(task->m_onCompletion);
    }
    post([this, transfer] { add(transfer); });
}

void UrlTransport::cancel(const std::shared_ptr<UrlTransfer>& transfer) {
    post([this, transfer] {
        if (!transfer->finished)
            finish(*transfer, urlError(UrlErrorCode::cancelled, "cancelled"));
    });
}

void UrlTransport::answerDisposition(const std::shared_ptr<UrlTransfer>& transfer,
                                     UrlSessionResponseDisposition disposition) {
    ++g_answering;
    post([this, transfer, disposition] {
        struct Answered {
            ~Answered() { --g_answering; }
        } answered;
        if (transfer->finished || !transfer->awaitingDisposition)
            return;
        if (disposition == UrlSessionResponseDisposition::cancel) {
            finish(*transfer, urlError(UrlErrorCode::cancelled, "cancelled"));
            return;
        }
        transfer->awaitingDisposition = false;
        --g_awaiting;
        transfer->lastActivity = transfer->clock->now();
        if (transfer->doneWhileAwaiting) {
            finish(*transfer, std::nullopt);
        } else if (transfer->paused) {
            transfer->paused = false;
            curl_easy_pause(static_cast<CURL*>(transfer->easy), CURLPAUSE_CONT);
        }
    });
}

void UrlTransport::releaseLater(std::shared_ptr<void> object) {
    post([object = std::move(object)]() mutable { object.reset(); });
}

void UrlTransport::add(const std::shared_ptr<UrlTransfer>& transfer) {
    auto& t = *transfer;
    UrlSessionDataTask* task = t.task.get(); // finish() takes t.task away
    if (task->state() == UrlSessionTaskState::canceling) {
        finish(t, urlError(UrlErrorCode::cancelled, "cancelled"));
        return;
    }
    const auto& session = task->m_session;
    const auto& configuration = session->configuration();
    const auto& request = task->m_request;
    t.idleTimeout =
        secondsToDuration(request.timeoutInterval.value_or(configuration.timeoutIntervalForRequest));
    t.resourceTimeout = secondsToDuration(configuration.timeoutIntervalForResource);
    t.lastActivity = t.startedAt;
    t.maximumRedirects = configuration.httpMaximumRedirects;
    t.maximumBodyLength = request.maximumBodyLength;

    const auto scheme = lower(request.url.scheme());
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        finish(t, urlError(UrlErrorCode::unsupportedUrl, "unsupported URL"));
        return;
    }
    t.isHttp = scheme != "file";
    if (t.isHttp && request.url.host().value_or("").empty()) {
        finish(t, urlError(UrlErrorCode::badUrl, "bad URL"));
        return;
    }

    const auto method = request.httpMethod.empty() ? std::string("GET") : request.httpMethod;
    if (!isToken(method)) {
        finish(t, urlError(UrlErrorCode::unknown, "The HTTP method \"" + method + "\" is not valid."));
        return;
    }

    CURL* easy = curl_easy_init();
    t.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.absoluteString().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A server may send the client elsewhere on the web, never into its files.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(configuration.httpMaximumRedirects));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer.data());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, sockoptCallback);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, closeSocketCallback);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, prereqCallback);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t);
    if (configuration.httpShouldSetCookies && configuration.httpCookieStorage) {
        curl_easy_setopt(easy, CURLOPT_SHARE, configuration.httpCookieStorage->shareHandle());
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    }

    curl_slist* headers = nullptr;
    auto addHeader = [&](const std::string& name, const std::string& value) {
        // A line break would let a value write further header lines of its own.
        if (!isToken(name) || value.find_first_of("\r\n") != std::string::npos)
            return;
        const auto line = value.empty() ? name + ";" : name + ": " + value;
        headers = curl_slist_append(headers, line.c_str());
    };
    for (const auto& [name, value] : configuration.httpAdditionalHeaders) {
        if (!request.allHTTPHeaderFields.contains(name))
            addHeader(name, value);
    }
    for (const auto& [name, value] : request.allHTTPHeaderFields)
        addHeader(name, value);
    t.headerList = headers;
    if (headers)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    if (request.httpBody) {
        t.postBody.assign(request.httpBody->begin(), request.httpBody->end());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.postBody.data());
    }
    if (method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (method != "GET" || request.httpBody)
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());

    m_transfers[easy] = transfer;
    curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy);
    t.inMulti = true;
}

void UrlTransport::onSocketOpened(int socket) {
    m_sockets.insert(socket);
}

void UrlTransport::onSocketClosing(int socket) {
    m_sockets.erase(socket);
    for (const auto& [easy, transfer] : m_transfers) {
        if (transfer->socket == socket)
            transfer->socket = -1;
    }
}

void UrlTransport::onConnectionReady(UrlTransfer& t, int localPort, int remotePort) {
    t.socket = -1;
    for (const int socket : m_sockets) {
        sockaddr_storage local{}, remote{};
        socklen_t localLength = sizeof local, remoteLength = sizeof remote;
        if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            ::getpeername(socket, reinterpret_cast<sockaddr*>(&remote), &remoteLength) != 0)
            continue;
        if (portOf(local) == localPort && portOf(remote) == remotePort) {
            t.socket = socket;
            t.bytesReceived = bytesReceivedOn(socket).value_or(0);
            return;
        }
    }
}

void UrlTransport::noteBytesReceived(UrlTransfer& t, TimePoint now) {
    if (t.socket < 0)
        return;
    const auto received = bytesReceivedOn(t.socket);
    if (received && *received != t.bytesReceived) {
        t.bytesReceived = *received;
        t.lastActivity = now;
    }
}

void UrlTransport::noteDelivered(UrlTransfer& t) {
    // On a connection, only bytes new to it count: what was taken in with the head and handed over
    // after it must not count again once the clock has moved on.
    if (t.socket >= 0)
        noteBytesReceived(t, t.clock->now());
    else
        t.lastActivity = t.clock->now();
}

std::size_t UrlTransport::onHeader(UrlTransfer& t, std::string_view raw) {
    noteDelivered(t);
    if (!t.isHttp || t.response)
        return raw.size();
    if (t.head.take(raw) == HttpResponseHead::Line::end) {
        long redirects = 0;
        curl_easy_getinfo(static_cast<CURL*>(t.easy), CURLINFO_REDIRECT_COUNT, &redirects);
        // The head of a response that will be followed is not the response.
        if (!t.head.isRedirect() || redirects >= t.maximumRedirects)
            headReady(t);
    }
    return raw.size();
}

void UrlTransport::headReady(UrlTransfer& t) {
    if (t.response)
        return;
    auto* easy = static_cast<CURL*>(t.easy);
    const char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    auto url = effective ? Url::fromString(effective) : std::nullopt;
    UrlResponse response{url.value_or(t.task->m_request.url), true, 0, {}, std::nullopt, -1};
    response.isHttp = t.isHttp;
    if (t.isHttp) {
        t.head.fill(response);
    } else {
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
            response.expectedContentLength = length;
    }
    t.response = response;
    if (t.gathersBody) {
        // The body in one allocation instead of a copy at every doubling (a large answer otherwise
        // takes twice its size in fresh memory), with room for the terminator a caller may append.
        // A length that may lie gets no more than a bounded reserve.
        std::int64_t reserveLimit = std::int64_t(256) << 20;
        if (t.maximumBodyLength)
            reserveLimit = std::min<std::int64_t>(reserveLimit, std::int64_t(*t.maximumBodyLength));
        if (response.expectedContentLength > 0) {
            t.bodyChunks.emplace_back().reserve(
                static_cast<std::size_t>(std::min(response.expectedContentLength, reserveLimit)) + 1);
        }
        return;
    }
    t.awaitingDisposition = true;
    auto task = t.task;
    task->m_session->delegateQueue()->async([task, response] { task->deliverResponse(response); });
    ++g_awaiting;
}

std::size_t UrlTransport::onWrite(UrlTransfer& t, const char* data, std::size_t size) {
    noteDelivered(t);
    if (!t.response)
        headReady(t);
    if (t.awaitingDisposition) {
        t.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (t.roundBytes >= roundBudget) {
        // libcurl keeps these bytes and hands them over again once the transfer goes on.
        t.yielded = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    t.roundBytes += size;
    if (t.maximumBodyLength && t.bodyLength + size > *t.maximumBodyLength) {
        // Anything but `size` ends the transfer, decompression included.
        t.bodyTooLong = true;
        return size == 0 ? 1 : 0;
    }
    t.bodyLength += size;
    if (t.gathersBody) {
        appendBody(t, data, size);
    } else if (size > 0) {
        auto task = t.task;
        task->m_session->delegateQueue()->async(
            [task, bytes = std::vector<std::uint8_t>(data, data + size)]() mutable {
                task->deliverData(std::move(bytes));
            });
    }
    return size;
}

void UrlTransport::appendBody(UrlTransfer& t, const char* data, std::size_t size) {
    // A small body grows in place as usual; past a piece's size it grows by new pieces.
    if (t.bodyChunks.empty())
        t.bodyChunks.emplace_back();
    if (auto& last = t.bodyChunks.back();
        last.capacity() < bodyChunkSize || last.size() + size <= last.capacity()) {
        last.insert(last.end(), data, data + size);
        return;
    }
    while (size > 0) {
        if (t.bodyChunks.empty() || t.bodyChunks.back().size() == t.bodyChunks.back().capacity())
            t.bodyChunks.emplace_back().reserve(bodyChunkSize);
        auto& chunk = t.bodyChunks.back();
        const auto n = std::min(size, chunk.capacity() - chunk.size());
        chunk.insert(chunk.end(), data, data + n);
        data += n;
        size -= n;
    }
}

void UrlTransport::resumeYielded() {
    for (const auto& [easy, transfer] : m_transfers) {
        transfer->roundBytes = 0;
        if (!transfer->yielded || transfer->finished)
            continue;
        transfer->yielded = false;
        // Hands over what libcurl kept, within the new round's budget, before the next perform.
        curl_easy_pause(static_cast<CURL*>(easy), CURLPAUSE_CONT);
    }
}

void UrlTransport::done(UrlTransfer& t, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    if (t.bodyTooLong) {
        finish(t, urlError(UrlErrorCode::dataLengthExceedsMaximum, "resource exceeds maximum size"));
        return;
    }
    if (code != CURLE_OK) {
        finish(t, errorFor(code, std::string(t.errorBuffer.data())));
        return;
    }
    // libcurl ends a connection closed in the middle of the head without an error; a head that never
    // reached its blank line is no response.
    if (t.isHttp && !t.response) {
        finish(t, urlError(UrlErrorCode::networkConnectionLost, "The network connection was lost."));
        return;
    }
    if (!t.response)
        headReady(t);
    if (t.awaitingDisposition) {
        // Complete only once the delegate lets the response through (or the time-out ends it).
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), static_cast<CURL*>(t.easy));
        t.inMulti = false;
        t.doneWhileAwaiting = true;
        return;
    }
    finish(t, std::nullopt);
}

void UrlTransport::finish(UrlTransfer& t, std::optional<Error> error) {
    if (t.finished)
        return;
    t.finished = true;
    // Counted out only once the completion is on its queue, so that a look at the count and then at
    // the queues never finds the transfer in neither.
    struct CountOut {
        bool awaiting;
        ~CountOut() {
            --g_inFlight;
            if (awaiting)
                --g_awaiting;
        }
    } countOut{t.awaitingDisposition};
    std::shared_ptr<UrlTransfer> keep;
    if (t.easy) {
        auto* easy = static_cast<CURL*>(t.easy);
        if (t.inMulti)
            curl_multi_remove_handle(static_cast<CURLM*>(m_multi), easy);
        t.inMulti = false;
        if (auto it = m_transfers.find(t.easy); it != m_transfers.end()) {
            keep = it->second;
            m_transfers.erase(it);
        }
        curl_easy_cleanup(easy);
        t.easy = nullptr;
    }
    curl_slist_free_all(static_cast<curl_slist*>(t.headerList));
    t.headerList = nullptr;
    auto task = std::move(t.task);
    if (!task)
        return;
    std::optional<std::vector<std::vector<std::uint8_t>>> chunks;
    if (t.gathersBody && !error)
        chunks = std::move(t.bodyChunks);
    t.bodyChunks.clear();
    // The task goes with the call: the transport thread must not hold the last reference to it (and
    // so to its session and queue) once its caller may have moved on. The queue is held here until
    // the call is posted: the task may run, and drop the session with its queue, before async returns.
    const std::shared_ptr<DispatchQueue> queue = task->m_session->delegateQueue();
    queue->async([task = std::move(task), error = std::move(error), chunks = std::move(chunks),
                  response = t.response]() mutable {
        // Joined here, on the caller's queue, so that a large body costs the transport thread nothing.
        std::optional<std::vector<std::uint8_t>> body;
        if (chunks) {
            if (chunks->size() == 1) {
                body = std::move(chunks->front());
            } else {
                std::size_t total = 0;
                for (const auto& chunk : *chunks)
                    total += chunk.size();
                body.emplace();
                body->reserve(total + 1); // room for the terminator a caller may append
                for (auto& chunk : *chunks) {
                    body->insert(body->end(), chunk.begin(), chunk.end());
                    std::vector<std::uint8_t>().swap(chunk);
                }
            }
        }
        task->deliverCompletion(std::move(error), std::move(body), std::move(response));
    });
}

void UrlTransport::checkDeadlines() {
    const auto clock = Clock::current();
    const auto now = clock->now();
    std::vector<std::shared_ptr<UrlTransfer>> expired;
    for (const auto& [easy, transfer] : m_transfers) {
        auto& t = *transfer;
        if (t.clock != clock) {
            // Times read on another clock mean nothing on this one: the waits start again.
            t.clock = clock;
            t.startedAt = now;
            t.lastActivity = now;
        }
        noteBytesReceived(t, now);
        if (now - t.lastActivity >= t.idleTimeout || now - t.startedAt >= t.resourceTimeout)
            expired.push_back(transfer);
    }
    for (const auto& transfer : expired)
        finish(*transfer, urlError(UrlErrorCode::timedOut, "The request timed out."));
}

long UrlTransport::pollTimeoutMs() {
    long timeout = 1000;
    long curlTimeout = -1;
    curl_multi_timeout(static_cast<CURLM*>(m_multi), &curlTimeout);
    if (curlTimeout >= 0)
        timeout = std::min(timeout, curlTimeout);
    // A manual clock wakes the thread when it moves; real time is waited for.
    const auto clock = Clock::current();
    if (clock->isManual())
        return timeout;
    const auto now = clock->now();
    for (const auto& [easy, t] : m_transfers) {
        const auto due = std::min(t->lastActivity + t->idleTimeout, t->startedAt + t->resourceTimeout);
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
        timeout = std::min<long>(timeout, std::max<long>(ms, 0));
    }
    return timeout;
}

void UrlTransport::run() {
    auto* multi = static_cast<CURLM*>(m_multi);
    while (true) {
        std::vector<std::function<void()>> commands;
        {
            std::lock_guard lock(m_mutex);
            if (m_exiting) {
                // Everything left is abandoned to the process's end.
                m_stopped = true;
                m_exited.notify_all();
                return;
            }
            commands.swap(m_commands);
        }
        for (auto& command : commands)
            command();
        commands.clear();
        resumeYielded();

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto it = m_transfers.find(message->easy_handle);
            if (it == m_transfers.end())
                continue;
            auto transfer = it->second;
            done(*transfer, message->data.result);
        }
        checkDeadlines();
        // A transfer that used up its share goes on at once, after the others had theirs.
        const bool yielded = std::any_of(m_transfers.begin(), m_transfers.end(),
                                         [](const auto& entry) { return entry.second->yielded; });
        curl_multi_poll(multi, nullptr, 0, yielded ? 0 : static_cast<int>(pollTimeoutMs()), nullptr);
    }
}

} // namespace fnd::detail
