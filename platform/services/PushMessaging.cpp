/*
 * One shared instance records notification settings under a mutex. Each registration replaces the
 * stored JSON and bumps a counter, so registeredSettings reports the latest and registrationCount
 * counts every call, identical settings included.
 */
#include "platform/services/PushMessaging.h"

namespace services {

PushMessaging& PushMessaging::shared() {
    static PushMessaging instance;
    return instance;
}

void PushMessaging::didRegisterUserNotificationSettings(const nlohmann::json& settings) {
    std::lock_guard lock(m_mutex);
    m_settings = settings;
    ++m_registrations;
}

std::optional<nlohmann::json> PushMessaging::registeredSettings() const {
    std::lock_guard lock(m_mutex);
    return m_settings;
}

int PushMessaging::registrationCount() const {
    std::lock_guard lock(m_mutex);
    return m_registrations;
}

} // namespace services
