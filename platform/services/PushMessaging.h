#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>

namespace services {

// The push notification bridge's messaging component: takes the notification settings the user
// registered (the kinds of alert allowed). Headless, so it keeps the last ones. Any thread.
class PushMessaging {
public:
    static PushMessaging& shared();

    void didRegisterUserNotificationSettings(const nlohmann::json& settings);
    std::optional<nlohmann::json> registeredSettings() const;
    int registrationCount() const;

private:
    PushMessaging() = default;
    mutable std::mutex m_mutex;
    std::optional<nlohmann::json> m_settings;
    int m_registrations = 0;
};

} // namespace services
