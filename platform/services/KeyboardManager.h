#pragma once

#include <atomic>
#include <memory>

namespace services {

// Keeps focused text fields clear of the on-screen keyboard while it is enabled. Here it holds the
// switches the host turns; the headless screen has no keyboard overlap to resolve.
class KeyboardManager {
public:
    static KeyboardManager& shared();

    bool enable() const { return m_enable.load(); }
    void setEnable(bool enable) { m_enable.store(enable); }
    // The toolbar with previous/next/done buttons above the keyboard.
    bool enableAutoToolbar() const { return m_enableAutoToolbar.load(); }
    void setEnableAutoToolbar(bool enable) { m_enableAutoToolbar.store(enable); }

private:
    KeyboardManager() = default;
    std::atomic<bool> m_enable{false};
    std::atomic<bool> m_enableAutoToolbar{true};
};

} // namespace services
