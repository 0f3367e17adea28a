#pragma once

#include "platform/ui/ApplicationDelegate.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <vector>

namespace services {

// The push notification bridge's notifications component: takes the local and remote notifications
// the application receives. Headless, so it keeps them in the order they came. Main thread.
class PushNotifications {
public:
    using FetchCompletionHandler = std::function<void(ui::BackgroundFetchResult)>;

    static PushNotifications& shared();

    void didReceiveLocalNotification(const nlohmann::json& notification);
    // Keeps the payload, then calls the handler once with the fetch result: new data for a payload
    // with content, no data for an empty one. A missing handler is ignored.
    void didReceiveRemoteNotification(const nlohmann::json& userInfo,
                                      const FetchCompletionHandler& fetchCompletionHandler);

    std::vector<nlohmann::json> localNotifications() const;
    std::vector<nlohmann::json> remoteNotifications() const;

private:
    PushNotifications() = default;
    mutable std::mutex m_mutex;
    std::vector<nlohmann::json> m_local;
    std::vector<nlohmann::json> m_remote;
};

} // namespace services
