/*
 * Holds the process-wide device and its settings, and posts a notification when its orientation
 * changes.
 */
#include "platform/ui/Device.h"

#include "platform/foundation/NotificationCenter.h"

#include <cstdio>

namespace ui {

std::shared_ptr<Device> Device::current() {
    static std::shared_ptr<Device> device(new Device);
    return device;
}

bool Device::isSystemVersionAtLeast(int major, int minor) const {
    int m = 0, n = 0;
    // Parts that do not parse stay 0, so "17" reads as 17.0: (17, 0) is true and (17, 1) is false.
    std::sscanf(m_systemVersion.c_str(), "%d.%d", &m, &n);
    return m > major || (m == major && n >= minor);
}

void Device::setOrientation(DeviceOrientation orientation) {
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    fnd::NotificationCenter::defaultCenter().post(orientationDidChangeNotification, this);
}

} // namespace ui
