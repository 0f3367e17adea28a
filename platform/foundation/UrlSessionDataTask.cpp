/*
 * Drives one task through its states. resume() or cancel() moves it out of suspended once, under
 * the task's mutex, and hands it either to the shared transport or straight to a cancelled
 * completion. The transport calls the deliver methods on the session's delegate queue, and each
 * checks for completion first, so nothing reaches the caller after the end. deliverCompletion runs
 * once: it calls the completion handler or else the delegate, then tells the session the task is
 * done.
 */
#include "platform/foundation/UrlSessionDataTask.h"

#include "platform/foundation/UrlSession.h"
#include "platform/foundation/UrlTransport.h"

namespace fnd {

namespace {
// A process-wide atomic counter starting at 1, so tasks made on several threads at once still get
// distinct identifiers.
std::uint64_t nextIdentifier() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
} // namespace

UrlSessionDataTask::UrlSessionDataTask(std::shared_ptr<UrlSession> session, UrlRequest request,
                                       CompletionHandler onCompletion)
    : m_identifier(nextIdentifier()), m_session(std::move(session)), m_request(std::move(request)),
      m_onCompletion(std::move(onCompletion)) {}

UrlSessionDataTask::~UrlSessionDataTask() = default;

void UrlSessionDataTask::resume() {
    {
        std::lock_guard lock(m_mutex);
        // A second resume() does nothing, and neither does one after cancel(), which sets
        // m_started too.
        if (m_started)
            return;
        m_started = true;
        m_state = UrlSessionTaskState::running;
    }
    auto self = shared_from_this();
    const auto& session = m_session;
    // An invalidated session refuses the task, which still ends through the delegate queue with
    // the cancelled error, like any other completion.
    if (!session->taskStarted(self)) {
        session->delegateQueue()->async([self] {
            self->deliverCompletion(
                Error{ErrorDomain::url, UrlErrorCode::cancelled, "The session has been invalidated."},
                std::nullopt, std::nullopt);
        });
        return;
    }
    detail::UrlTransport::instance().start(self);
}

void UrlSessionDataTask::cancel() {
    std::shared_ptr<detail::UrlTransfer> transfer;
    bool started = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == UrlSessionTaskState::completed || m_state == UrlSessionTaskState::canceling)
            return;
        m_state = UrlSessionTaskState::canceling;
        started = m_started;
        // Marking the task started here keeps a later resume() from starting a cancelled task.
        m_started = true;
        transfer = m_transfer;
    }
    if (transfer) {
        detail::UrlTransport::instance().cancel(transfer);
        return;
    }
    // A task being started right now sees the state when the transport takes it.
    if (started)
        return;
    // A task that was never resumed is registered with the session so that its completion can be
    // paired with taskCompleted. The cancelled completion is posted to the queue rather than run
    // on the caller's thread.
    auto self = shared_from_this();
    m_session->taskStarted(self);
    m_session->delegateQueue()->async([self] {
        self->deliverCompletion(Error{ErrorDomain::url, UrlErrorCode::cancelled, "cancelled"}, std::nullopt,
                                std::nullopt);
    });
}

UrlSessionTaskState UrlSessionDataTask::state() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

std::optional<UrlResponse> UrlSessionDataTask::response() const {
    std::lock_guard lock(m_mutex);
    return m_response;
}

std::optional<Error> UrlSessionDataTask::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

void UrlSessionDataTask::deliverResponse(const UrlResponse& response) {
    std::shared_ptr<detail::UrlTransfer> transfer;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == UrlSessionTaskState::completed)
            return;
        m_response = response;
        transfer = m_transfer;
    }
    if (!transfer)
        return;
    const auto& session = m_session;
    auto delegate = session->delegate();
    // The shared flag makes the answer one-shot: only the first disposition reaches the transport,
    // however often the delegate calls the handler.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto answer = [answered, transfer](UrlSessionResponseDisposition disposition) {
        if (!answered->exchange(true))
            detail::UrlTransport::instance().answerDisposition(transfer, disposition);
    };
    // Without a delegate the response is let through at once, so the transfer never waits for an
    // answer.
    if (!delegate) {
        answer(UrlSessionResponseDisposition::allow);
        return;
    }
    delegate->didReceiveResponse(session, shared_from_this(), response, answer);
}

void UrlSessionDataTask::deliverData(std::vector<std::uint8_t> data) {
    {
        std::lock_guard lock(m_mutex);
        // Once the task has completed, late pieces of the body are dropped.
        if (m_state == UrlSessionTaskState::completed)
            return;
    }
    if (auto delegate = m_session->delegate())
        delegate->didReceiveData(m_session, shared_from_this(), data);
}

void UrlSessionDataTask::deliverCompletion(std::optional<Error> error,
                                           std::optional<std::vector<std::uint8_t>> body,
                                           std::optional<UrlResponse> response) {
    CompletionHandler onCompletion;
    {
        std::lock_guard lock(m_mutex);
        // Only the first completion counts; a cancel that races the transport's own finish ends
        // here.
        if (m_state == UrlSessionTaskState::completed)
            return;
        m_state = UrlSessionTaskState::completed;
        m_error = error;
        // A completion without a response keeps the one stored earlier by deliverResponse. The
        // caller still gets the head of a transfer that failed after the head arrived.
        if (response)
            m_response = response;
        else
            response = m_response;
        // The handler is moved out under the lock so that it runs at most once, and the transfer
        // is let go because it is over.
        onCompletion = std::move(m_onCompletion);
        m_transfer.reset();
    }
    const auto& session = m_session;
    auto self = shared_from_this();
    if (onCompletion) {
        // On error the body is withheld even if some of it arrived; the handler gets (nullopt,
        // response, error).
        onCompletion(error ? std::nullopt : std::move(body), std::move(response), std::move(error));
    } else if (auto delegate = session->delegate()) {
        delegate->didCompleteWithError(session, self, error);
    }
    // This is called after the last callback, as UrlSession expects, and it may let an
    // invalidating session tell its delegate.
    session->taskCompleted(self);
}

} // namespace fnd
