#pragma once

#include <atomic>

namespace services {

// The push notification bridge: hands the notifications the application receives to the scripts of
// the running app. Configured once at start-up; its two shared components take the deliveries
// (PushNotifications) and the registered settings (PushMessaging). Any thread.
class PushNotificationBridge {
public:
    static PushNotificationBridge& shared();

    void configure() { m_configurations.fetch_add(1); }
    bool isConfigured() const { return m_configurations.load() > 0; }
    int configurationCount() const { return m_configurations.load(); }

private:
    PushNotificationBridge() = default;
    std::atomic<int> m_configurations{0};
};

} // namespace services
