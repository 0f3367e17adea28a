#pragma once

#include "platform/ui/Window.h"

#include <memory>

// The window a running app is shown in, above the launcher's window.
class BrovakReactWindow : public ui::Window {
public:
    static std::shared_ptr<BrovakReactWindow> create(ui::Rect frame) {
        return std::shared_ptr<BrovakReactWindow>(new BrovakReactWindow(frame));
    }

protected:
    explicit BrovakReactWindow(ui::Rect frame) : ui::Window(frame) {}
};
