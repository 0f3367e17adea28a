/*
 * Records delivered notifications on one shared instance. Local and remote payloads go into
 * separate lists under a mutex, and readers get copies. A remote delivery also answers its fetch
 * completion handler, deriving the result from whether the payload is empty.
 */
#include "platform/services/PushNotifications.h"

namespace services {

PushNotifications& PushNotifications::shared() {
    static PushNotifications instance;
    return instance;
}

void PushNotifications::didReceiveLocalNotification(const nlohmann::json& notification) {
    std::lock_guard lock(m_mutex);
    m_local.push_back(notification);
}

void PushNotifications::didReceiveRemoteNotification(const nlohmann::json& userInfo,
                                                     const FetchCompletionHandler& fetchCompletionHandler) {
    {
        std::lock_guard lock(m_mutex);
        m_remote.push_back(userInfo);
    }
    // Outside the lock: the handler may hand the application more work.
    if (fetchCompletionHandler)
        fetchCompletionHandler(userInfo.empty() ? ui::BackgroundFetchResult::noData
                                                : ui::BackgroundFetchResult::newData);
}

std::vector<nlohmann::json> PushNotifications::localNotifications() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so callers can iterate while deliveries continue.
    return m_local;
}

std::vector<nlohmann::json> PushNotifications::remoteNotifications() const {
    std::lock_guard lock(m_mutex);
    return m_remote;
}

} // namespace services
