/*
 * Sessions create data tasks, track the ones that have started, and tell their delegate once, on
 * the delegate queue, when an invalidated session has no tasks left. Tasks call taskStarted, which
 * is refused once the session is invalidated, and taskCompleted, which may finish invalidation.
 * Both invalidation calls do nothing on the shared session. m_mutex guards the task set, the flags
 * and the delegate, and is released before delegate callbacks are queued or tasks are cancelled.
 */
#include "platform/foundation/UrlSession.h"

#include "platform/foundation/UrlTransport.h"

namespace fnd {

std::shared_ptr<UrlSession> UrlSession::shared() {
    // The session sits behind a heap pointer that is never deleted, so it lives through static
    // destruction at exit.
    static auto* session = new std::shared_ptr<UrlSession>([] {
        auto s = create(UrlSessionConfiguration::defaultSessionConfiguration());
        // Marks it so that finishTasksAndInvalidate and invalidateAndCancel leave it alone.
        s->m_isShared = true;
        return s;
    }());
    return *session;
}

std::shared_ptr<UrlSession> UrlSession::create(UrlSessionConfiguration configuration,
                                               std::shared_ptr<UrlSessionDataDelegate> delegate,
                                               std::shared_ptr<DispatchQueue> delegateQueue) {
    // Without a given queue the session makes its own and records that, so the destructor knows
    // which queue it may hand off.
    const bool ownQueue = !delegateQueue;
    if (ownQueue)
        delegateQueue = DispatchQueue::create("fnd.urlsession.delegate");
    auto session = std::shared_ptr<UrlSession>(
        new UrlSession(std::move(configuration), std::move(delegate), std::move(delegateQueue)));
    session->m_ownsQueue = ownQueue;
    return session;
}

UrlSession::UrlSession(UrlSessionConfiguration configuration,
                       std::shared_ptr<UrlSessionDataDelegate> delegate,
                       std::shared_ptr<DispatchQueue> delegateQueue)
    : m_configuration(std::move(configuration)), m_delegateQueue(std::move(delegateQueue)),
      m_delegate(std::move(delegate)) {}

UrlSession::~UrlSession() {
    // The last reference may go in a callback on the session's own queue: a queue cannot end its own
    // thread, so another thread lets it go.
    if (m_ownsQueue && m_delegateQueue->isCurrent())
        detail::UrlTransport::instance().releaseLater(m_delegateQueue);
}

std::shared_ptr<UrlSessionDataTask> UrlSession::dataTask(const Url& url,
                                                         CompletionHandler completionHandler) {
    return dataTask(UrlRequest(url), std::move(completionHandler));
}

std::shared_ptr<UrlSessionDataTask> UrlSession::dataTask(const UrlRequest& request,
                                                         CompletionHandler completionHandler) {
    // An empty handler becomes one that does nothing; only the handler-less overloads below pass
    // null to the task.
    if (!completionHandler)
        completionHandler = [](auto, auto, auto) {};
    return std::shared_ptr<UrlSessionDataTask>(
        new UrlSessionDataTask(shared_from_this(), request, std::move(completionHandler)));
}

std::shared_ptr<UrlSessionDataTask> UrlSession::dataTask(const Url& url) {
    return dataTask(UrlRequest(url));
}

std::shared_ptr<UrlSessionDataTask> UrlSession::dataTask(const UrlRequest& request) {
    return std::shared_ptr<UrlSessionDataTask>(new UrlSessionDataTask(shared_from_this(), request, nullptr));
}

void UrlSession::finishTasksAndInvalidate() {
    std::unique_lock lock(m_mutex);
    if (m_isShared || m_invalidated)
        return;
    m_invalidated = true;
    becomeInvalidIfDone(lock);
}

void UrlSession::invalidateAndCancel() {
    std::unique_lock lock(m_mutex);
    if (m_isShared || m_invalidated)
        return;
    m_invalidated = true;
    // Copied so the tasks are cancelled after the lock is let go rather than under it.
    auto tasks = m_tasks;
    becomeInvalidIfDone(lock);
    // becomeInvalidIfDone unlocks when it notifies and keeps the lock otherwise.
    if (lock.owns_lock())
        lock.unlock();
    for (const auto& task : tasks)
        task->cancel();
}

std::shared_ptr<UrlSessionDataDelegate> UrlSession::delegate() const {
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

bool UrlSession::isInvalidated() const {
    std::lock_guard lock(m_mutex);
    return m_invalidated;
}

bool UrlSession::taskStarted(const std::shared_ptr<UrlSessionDataTask>& task) {
    std::lock_guard lock(m_mutex);
    if (m_invalidated)
        return false;
    m_tasks.insert(task);
    return true;
}

void UrlSession::taskCompleted(const std::shared_ptr<UrlSessionDataTask>& task) {
    std::unique_lock lock(m_mutex);
    m_tasks.erase(task);
    becomeInvalidIfDone(lock);
}

void UrlSession::becomeInvalidIfDone(std::unique_lock<std::mutex>& lock) {
    // Notifies once: only when invalidated, with no tasks left, and not already told.
    if (!m_invalidated || !m_tasks.empty() || m_invalidNotified)
        return;
    m_invalidNotified = true;
    // Moving the delegate out leaves m_delegate null, so delegate() answers null from now on.
    auto delegate = std::move(m_delegate);
    lock.unlock();
    if (!delegate)
        return;
    // The delegate is let go once it has heard.
    m_delegateQueue->async(
        [self = shared_from_this(), delegate] { delegate->didBecomeInvalidWithError(self, std::nullopt); });
}

} // namespace fnd
