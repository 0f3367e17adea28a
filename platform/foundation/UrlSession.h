#pragma once

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/foundation/UrlSessionConfiguration.h"
#include "platform/foundation/UrlSessionDataDelegate.h"
#include "platform/foundation/UrlSessionDataTask.h"

#include <memory>
#include <mutex>
#include <set>

namespace fnd {

// A loader of URLs over HTTP(S) and file URLs. Transfers run on one transport thread shared by all
// sessions, many at once; every callback of a task (completion handler or delegate call) runs on the
// session's delegate queue. Redirects are followed. Any thread.
class UrlSession : public std::enable_shared_from_this<UrlSession> {
public:
    using CompletionHandler = UrlSessionDataTask::CompletionHandler;

    // The default configuration, no delegate, callbacks on a background queue of its own. Never invalidated.
    static std::shared_ptr<UrlSession> shared();
    // The session holds its delegate until it is invalidated. A null queue means a serial background
    // queue of the session's own.
    static std::shared_ptr<UrlSession> create(UrlSessionConfiguration configuration,
                                              std::shared_ptr<UrlSessionDataDelegate> delegate = nullptr,
                                              std::shared_ptr<DispatchQueue> delegateQueue = nullptr);
    ~UrlSession();

    // A task that reports through `completionHandler` (data absent on error, response absent when no
    // head arrived); the delegate hears nothing of it.
    std::shared_ptr<UrlSessionDataTask> dataTask(const Url& url, CompletionHandler completionHandler);
    std::shared_ptr<UrlSessionDataTask> dataTask(const UrlRequest& request,
                                                 CompletionHandler completionHandler);
    // A task that reports to the delegate.
    std::shared_ptr<UrlSessionDataTask> dataTask(const Url& url);
    std::shared_ptr<UrlSessionDataTask> dataTask(const UrlRequest& request);

    // No new tasks; running ones finish, then the delegate is told and let go.
    void finishTasksAndInvalidate();
    // No new tasks; running ones are cancelled.
    void invalidateAndCancel();

    const UrlSessionConfiguration& configuration() const { return m_configuration; }
    const std::shared_ptr<DispatchQueue>& delegateQueue() const { return m_delegateQueue; }
    std::shared_ptr<UrlSessionDataDelegate> delegate() const;

private:
    friend class UrlSessionDataTask;
    friend class detail::UrlTransport;
    UrlSession(UrlSessionConfiguration configuration, std::shared_ptr<UrlSessionDataDelegate> delegate,
               std::shared_ptr<DispatchQueue> delegateQueue);
    bool isInvalidated() const;
    // False when the session no longer takes tasks.
    bool taskStarted(const std::shared_ptr<UrlSessionDataTask>& task);
    // On the delegate queue, after the task's last callback.
    void taskCompleted(const std::shared_ptr<UrlSessionDataTask>& task);
    void becomeInvalidIfDone(std::unique_lock<std::mutex>& lock);

    const UrlSessionConfiguration m_configuration;
    const std::shared_ptr<DispatchQueue> m_delegateQueue;
    mutable std::mutex m_mutex;
    std::shared_ptr<UrlSessionDataDelegate> m_delegate;
    bool m_isShared = false;
    bool m_ownsQueue = false;
    bool m_invalidated = false;
    bool m_invalidNotified = false;
    std::set<std::shared_ptr<UrlSessionDataTask>> m_tasks; // started and not yet completed
};

} // namespace fnd
