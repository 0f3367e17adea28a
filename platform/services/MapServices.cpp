/*
 * Holds the map API keys registered on one shared instance, under a mutex so any thread may call.
 * provideAPIKey appends each non-empty key, duplicates included; apiKey answers with the most
 * recent one, and providedKeys copies the whole list.
 */
#include "platform/services/MapServices.h"

namespace services {

MapServices& MapServices::shared() {
    static MapServices instance;
    return instance;
}

bool MapServices::provideAPIKey(const std::string& key) {
    if (key.empty())
        return false;
    std::lock_guard lock(m_mutex);
    // Keys are appended, never replaced, so a repeated key appears twice in providedKeys.
    m_keys.push_back(key);
    return true;
}

std::optional<std::string> MapServices::apiKey() const {
    std::lock_guard lock(m_mutex);
    if (m_keys.empty())
        return std::nullopt;
    return m_keys.back();
}

std::vector<std::string> MapServices::providedKeys() const {
    std::lock_guard lock(m_mutex);
    return m_keys;
}

} // namespace services
