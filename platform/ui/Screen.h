#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

#include <memory>

namespace ui {

// The device's screen. Phone-sized (375 x 667 points) unless the device set-up says otherwise; its
// bounds swap width and height when the device rotates between portrait and landscape.
class Screen : public Object {
public:
    static std::shared_ptr<Screen> main();

    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds) { m_bounds = bounds; }
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }

private:
    Screen() = default;
    Rect m_bounds{0, 0, 375, 667};
    double m_scale = 2.0;
};

} // namespace ui
