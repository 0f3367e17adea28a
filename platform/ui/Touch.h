#pragma once

#include "platform/ui/Geometry.h"

#include <memory>

namespace ui {

class View;
class Window;

// One finger on the screen, from the moment it lands until it lifts.
class Touch {
public:
    enum class Phase { began, moved, stationary, ended, cancelled };

    Phase phase = Phase::began;
    int tapCount = 1;
    Point locationInWindow;
    std::weak_ptr<Window> window;
    std::weak_ptr<View> view; // the view hit-testing chose when the touch began

    // The location in `view`'s coordinates; in the window's when `view` is null.
    Point location(const View* inView) const;
};

} // namespace ui
