/*
 * Declares the task a session hands out. Its public side starts, cancels and reports on one
 * request; its private side is driven by UrlSession and the transport, both friends. Mutable state
 * sits behind m_mutex, so any thread may call the public methods.
 */
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/foundation/UrlResponse.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace fnd {

class UrlSession;
namespace detail {
class UrlTransport;
struct UrlTransfer;
} // namespace detail

// A task starts suspended. It becomes running on resume(), canceling on cancel(), and completed
// once its completion is delivered; no code here moves it back to suspended.
enum class UrlSessionTaskState { running, suspended, canceling, completed };

// One load of one request. Made suspended by its session; resume() starts it. Any thread.
class UrlSessionDataTask : public std::enable_shared_from_this<UrlSessionDataTask> {
public:
    using CompletionHandler =
        std::function<void(std::optional<std::vector<std::uint8_t>> data, std::optional<UrlResponse> response,
                           std::optional<Error> error)>;

    ~UrlSessionDataTask();

    void resume();
    // Ends the task with the cancelled error (-999) unless it has completed already.
    void cancel();

    UrlSessionTaskState state() const;
    std::uint64_t taskIdentifier() const { return m_identifier; }
    const UrlRequest& originalRequest() const { return m_request; }
    std::optional<UrlResponse> response() const;
    std::optional<Error> error() const;

private:
    friend class UrlSession;
    friend class detail::UrlTransport;
    UrlSessionDataTask(std::shared_ptr<UrlSession> session, UrlRequest request,
                       CompletionHandler onCompletion);

    // On the session's delegate queue.
    void deliverResponse(const UrlResponse& response);
    void deliverData(std::vector<std::uint8_t> data);
    void deliverCompletion(std::optional<Error> error, std::optional<std::vector<std::uint8_t>> body,
                           std::optional<UrlResponse> response);

    const std::uint64_t m_identifier;
    const std::shared_ptr<UrlSession> m_session;
    const UrlRequest m_request;
    // When set, the transport gathers the whole body instead of streaming it to the delegate. It
    // is emptied when the task completes.
    CompletionHandler m_onCompletion;
    mutable std::mutex m_mutex;
    UrlSessionTaskState m_state = UrlSessionTaskState::suspended;
    // Set by resume() or cancel(), whichever comes first, so that later resume() calls do nothing.
    bool m_started = false;
    std::optional<UrlResponse> m_response;
    std::optional<Error> m_error;
    // Set by the transport when it starts the task and reset on completion.
    std::shared_ptr<detail::UrlTransfer> m_transfer;
};

} // namespace fnd
