#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The map SDK's key registration: maps that loaded apps show sign their requests with the key given
// here. Headless, so it keeps every key it was given. Any thread.
class MapServices {
public:
    static MapServices& shared();

    // Registers the API key; false (and nothing kept) for an empty one.
    bool provideAPIKey(const std::string& key);
    // The key in use, or none when none was registered.
    std::optional<std::string> apiKey() const;
    std::vector<std::string> providedKeys() const;

private:
    MapServices() = default;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_keys;
};

} // namespace services
