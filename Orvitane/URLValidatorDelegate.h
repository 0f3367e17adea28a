#pragma once

#include "platform/foundation/UrlSessionDataDelegate.h"

#include <functional>
#include <memory>

// Turns the first thing a probe's session hears into one flag: the status of the response head (true
// only for 200), or false when the task ends without one. Main queue (the session's delegate queue).
class URLValidatorDelegate : public fnd::UrlSessionDataDelegate {
public:
    static std::shared_ptr<URLValidatorDelegate> create(std::function<void(bool)> completionHandler);

    // The disposition is never answered: the body is not wanted, and the task ends at its time-out.
    void
    didReceiveResponse(const std::shared_ptr<fnd::UrlSession>& session,
                       const std::shared_ptr<fnd::UrlSessionDataTask>& task, const fnd::UrlResponse& response,
                       std::function<void(fnd::UrlSessionResponseDisposition)> completionHandler) override;
    void didCompleteWithError(const std::shared_ptr<fnd::UrlSession>& session,
                              const std::shared_ptr<fnd::UrlSessionDataTask>& task,
                              const std::optional<fnd::Error>& error) override;

private:
    explicit URLValidatorDelegate(std::function<void(bool)> completionHandler)
        : m_completionHandler(std::move(completionHandler)) {}

    const std::function<void(bool)> m_completionHandler;
    bool m_decided = false;
};
