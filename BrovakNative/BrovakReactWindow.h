#pragma once

#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"

#include <memory>

// The window a running app is shown in, above the launcher's window.
class BrovakReactWindow : public ui::Window {
public:
    static std::shared_ptr<BrovakReactWindow> create(ui::Rect frame) {
        return std::shared_ptr<BrovakReactWindow>(new BrovakReactWindow(frame));
    }
    // A window on the scene's screen, covering it.
    static std::shared_ptr<BrovakReactWindow> create(const std::shared_ptr<ui::WindowScene>& scene) {
        return std::shared_ptr<BrovakReactWindow>(new BrovakReactWindow(scene));
    }

protected:
    explicit BrovakReactWindow(ui::Rect frame) : ui::Window(frame) {}
    explicit BrovakReactWindow(const std::shared_ptr<ui::WindowScene>& scene) : ui::Window(scene) {}
};
