#pragma once

#include "platform/ui/Object.h"

#include <memory>
#include <string>

namespace ui {

enum class UserInterfaceIdiom { unspecified, phone, pad };
enum class DeviceOrientation {
    unknown,
    portrait,
    portraitUpsideDown,
    landscapeLeft,
    landscapeRight,
    faceUp,
    faceDown
};

// The current device: what kind it is, its system version, battery monitoring and orientation.
class Device : public Object {
public:
    static constexpr const char* orientationDidChangeNotification =
        "UIDeviceOrientationDidChangeNotification";

    static std::shared_ptr<Device> current();

    UserInterfaceIdiom userInterfaceIdiom() const { return m_idiom; }
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom) { m_idiom = idiom; }

    std::string systemName() const { return "iOS"; }
    const std::string& systemVersion() const { return m_systemVersion; }
    void setSystemVersion(std::string version) { m_systemVersion = std::move(version); }
    // True when the system version is at least major.minor (the availability check).
    bool isSystemVersionAtLeast(int major, int minor = 0) const;
    std::string model() const { return m_idiom == UserInterfaceIdiom::pad ? "iPad" : "iPhone"; }
    std::string name() const { return "Orvitane Simulated Device"; }

    bool isBatteryMonitoringEnabled() const { return m_batteryMonitoring; }
    void setBatteryMonitoringEnabled(bool enabled) { m_batteryMonitoring = enabled; }

    DeviceOrientation orientation() const { return m_orientation; }
    // Records the orientation and posts orientationDidChangeNotification (object: this device) when it
    // changed. The input API's rotate() also turns the screen and tells the windows.
    void setOrientation(DeviceOrientation orientation);

private:
    Device() = default;
    UserInterfaceIdiom m_idiom = UserInterfaceIdiom::phone;
    std::string m_systemVersion = "17.0";
    bool m_batteryMonitoring = false;
    DeviceOrientation m_orientation = DeviceOrientation::portrait;
};

} // namespace ui
