/*
 * Decides a URL probe once. The first HTTP response head reports whether its status is 200 and
 * invalidates the session. A task that ends before any decision reports false. m_decided stops
 * later callbacks from reporting a second time.
 */
#include "Orvitane/URLValidatorDelegate.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UrlSession.h"

std::shared_ptr<URLValidatorDelegate>
URLValidatorDelegate::create(std::function<void(bool)> completionHandler) {
    return std::shared_ptr<URLValidatorDelegate>(new URLValidatorDelegate(std::move(completionHandler)));
}

void URLValidatorDelegate::didReceiveResponse(const std::shared_ptr<fnd::UrlSession>& session,
                                              const std::shared_ptr<fnd::UrlSessionDataTask>&,
                                              const fnd::UrlResponse& response,
                                              std::function<void(fnd::UrlSessionResponseDisposition)>) {
    // A non-HTTP response is passed over, leaving the decision to a later response or to the
    // task's end.
    if (!response.isHttp || m_decided)
        return;
    m_decided = true;
    const bool isValid = response.statusCode == 200;
    // The handler is captured by value, so the posted block does not need this delegate to still
    // exist.
    fnd::DispatchQueue::main()->async([handler = m_completionHandler, isValid] {
        if (handler)
            handler(isValid);
    });
    session->finishTasksAndInvalidate();
}

void URLValidatorDelegate::didCompleteWithError(const std::shared_ptr<fnd::UrlSession>&,
                                                const std::shared_ptr<fnd::UrlSessionDataTask>&,
                                                const std::optional<fnd::Error>&) {
    if (m_decided)
        return;
    m_decided = true;
    // Here the handler runs directly on the delegate's queue rather than being posted.
    if (m_completionHandler)
        m_completionHandler(false);
}
