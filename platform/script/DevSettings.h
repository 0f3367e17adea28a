#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace js {

// A bridge's developer settings. Main thread.
class DevSettings {
public:
    // Posted (object: the settings) when the element inspector is shown or hidden; root views follow it.
    static constexpr const char* elementInspectorDidChangeNotification =
        "js.DevSettings.elementInspectorDidChange";

    static std::shared_ptr<DevSettings> create() { return std::shared_ptr<DevSettings>(new DevSettings); }

    bool isShakeToShowDevMenuEnabled() const { return m_shakeToShow; }
    void setIsShakeToShowDevMenuEnabled(bool enabled) { m_shakeToShow = enabled; }
    bool isDebuggingRemotely() const { return m_debuggingRemotely; }
    void setIsDebuggingRemotely(bool enabled) { m_debuggingRemotely = enabled; }

    void toggleElementInspector();
    bool isElementInspectorShown() const { return m_inspectorShown; }

private:
    DevSettings() = default;
    std::atomic<bool> m_shakeToShow{true};
    std::atomic<bool> m_debuggingRemotely{false};
    std::atomic<bool> m_inspectorShown{false};
};

} // namespace js
