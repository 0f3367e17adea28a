#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/UrlResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fnd {

class UrlSession;
class UrlSessionDataTask;

enum class UrlSessionResponseDisposition { cancel, allow };

// What a session tells its delegate about the tasks made without a completion handler. Every call
// arrives on the session's delegate queue, one at a time, in order.
class UrlSessionDataDelegate {
public:
    virtual ~UrlSessionDataDelegate() = default;

    // The head of the final response. Loading waits for `completionHandler`: allow goes on, cancel
    // ends the task as cancelled; never answering leaves the task waiting until its request time-out.
    virtual void didReceiveResponse(const std::shared_ptr<UrlSession>&,
                                    const std::shared_ptr<UrlSessionDataTask>&, const UrlResponse&,
                                    std::function<void(UrlSessionResponseDisposition)> completionHandler) {
        completionHandler(UrlSessionResponseDisposition::allow);
    }
    // Some of the body, as it arrives.
    virtual void didReceiveData(const std::shared_ptr<UrlSession>&,
                                const std::shared_ptr<UrlSessionDataTask>&,
                                const std::vector<std::uint8_t>&) {}
    // The end of the task: no error when the whole response arrived, whatever its status.
    virtual void didCompleteWithError(const std::shared_ptr<UrlSession>&,
                                      const std::shared_ptr<UrlSessionDataTask>&,
                                      const std::optional<Error>&) {}
    // The session is gone: its last task has completed after it was told to invalidate.
    virtual void didBecomeInvalidWithError(const std::shared_ptr<UrlSession>&, const std::optional<Error>&) {}
};

} // namespace fnd
