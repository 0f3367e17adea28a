#pragma once

#include <atomic>

namespace services {

// The cloud services core that loaded apps use (analytics, storage): configured once at start-up from
// the package's settings. Headless, so it counts the configurations. Any thread.
class CloudCore {
public:
    static CloudCore& shared();

    void configure() { m_configurations.fetch_add(1); }
    bool isConfigured() const { return m_configurations.load() > 0; }
    int configurationCount() const { return m_configurations.load(); }

private:
    CloudCore() = default;
    std::atomic<int> m_configurations{0};
};

} // namespace services
