#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/HttpResponseHead.h"
#include "platform/foundation/UrlResponse.h"
#include "platform/foundation/UrlSessionDataDelegate.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fnd {
class UrlSessionDataTask;
}

namespace fnd::detail {

// One task's transfer. Its fields belong to the transport thread.
struct UrlTransfer {
    std::shared_ptr<UrlSessionDataTask> task; // until the transfer ends
    void* easy = nullptr;                     // CURL*
    void* headerList = nullptr;               // curl_slist*
    bool inMulti = false;
    bool finished = false;
    bool gathersBody = false; // a completion-handler task: the body goes out whole at the end
    bool isHttp = true;
    // The gathered body in pieces, so that growing it never copies what came before on this thread.
    std::vector<std::vector<std::uint8_t>> bodyChunks;
    std::uint64_t bodyLength = 0;                  // decoded bytes taken so far
    std::optional<std::uint64_t> maximumBodyLength; // the caller's limit
    bool bodyTooLong = false;
    // Bytes taken in the current round of the transport loop; past a budget the transfer waits for the
    // next round, so that one fast (or decompressing) transfer leaves the others their turn.
    std::size_t roundBytes = 0;
    bool yielded = false;
    std::string postBody;
    // The head of the response being read; reset by every new status line (redirects, interim answers).
    HttpResponseHead head;
    std::optional<UrlResponse> response; // once the final head is known, from its closing blank line
    bool awaitingDisposition = false;
    bool paused = false;
    bool doneWhileAwaiting = false;
    // Both time-outs run on the injected clock, from the moment the task was resumed. The idle one
    // restarts on every byte that arrives.
    std::shared_ptr<Clock> clock; // the clock the times below were read on
    TimePoint startedAt{};
    Duration idleTimeout{};
    Duration resourceTimeout{};
    TimePoint lastActivity{};
    int socket = -1;                 // the connection's, once known
    std::uint64_t bytesReceived = 0; // on `socket`, when last looked at
    int maximumRedirects = 16;
    std::array<char, 256> errorBuffer{}; // CURL_ERROR_SIZE
};

// The one thread that runs every transfer, over a libcurl multi handle: all of them progress together,
// each taking a bounded share of every round.
class UrlTransport {
public:
    static UrlTransport& instance();
    // Transfers started and not yet finished, process-wide (any thread; makes no transport).
    static int transfersInFlight();
    // Of those, the ones at work: not those whose response waits for its delegate's answer.
    static int transfersUnderWay();
    // Transfers started since the process began, process-wide (any thread; makes no transport).
    static std::uint64_t transfersStarted();

    // Any thread.
    void start(const std::shared_ptr<UrlSessionDataTask>& task);
    void cancel(const std::shared_ptr<UrlTransfer>& transfer);
    void answerDisposition(const std::shared_ptr<UrlTransfer>& transfer,
                           UrlSessionResponseDisposition disposition);
    // Drops `object` on the transport thread.
    void releaseLater(std::shared_ptr<void> object);
    // At process exit: waits (briefly) until the thread has stopped touching anything.
    void stopForExit();

    // On the transport thread, from libcurl's callbacks.
    std::size_t onHeader(UrlTransfer& transfer, std::string_view line);
    std::size_t onWrite(UrlTransfer& transfer, const char* data, std::size_t size);
    void onSocketOpened(int socket);
    void onSocketClosing(int socket);
    void onConnectionReady(UrlTransfer& transfer, int localPort, int remotePort);

private:
    UrlTransport();
    void post(std::function<void()> command);
    void run();
    void add(const std::shared_ptr<UrlTransfer>& transfer);
    void headReady(UrlTransfer& transfer);
    void done(UrlTransfer& transfer, int curlCode);
    void finish(UrlTransfer& transfer, std::optional<Error> error);
    void noteDelivered(UrlTransfer& transfer);
    void appendBody(UrlTransfer& transfer, const char* data, std::size_t size);
    // At the start of a round: transfers that used up their budget go on.
    void resumeYielded();
    void noteBytesReceived(UrlTransfer& transfer, TimePoint now);
    void checkDeadlines();
    long pollTimeoutMs();

    void* m_multi = nullptr; // CURLM*
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_commands;
    std::map<void*, std::shared_ptr<UrlTransfer>> m_transfers; // by easy handle
    std::set<int> m_sockets; // every connection's socket that libcurl holds open
    std::thread m_thread;
    bool m_exiting = false;
    bool m_stopped = false;
    std::condition_variable m_exited;
};

} // namespace fnd::detail
