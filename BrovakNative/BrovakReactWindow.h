#pragma once

#include "platform/ui/Window.h"

#include <functional>
#include <memory>

// The window a running app is shown in, above the launcher's window. The application can give it
// behaviour of its own (the launcher's shake handling) by installing a factory of a subclass, so that
// the host never needs to know the application. Main thread.
class BrovakReactWindow : public ui::Window {
public:
    using Factory = std::function<std::shared_ptr<BrovakReactWindow>(ui::Rect frame)>;

    // Made by the installed factory, or a plain window when there is none (or it made none).
    static std::shared_ptr<BrovakReactWindow> create(ui::Rect frame);
    // For the windows made from now on; an empty factory goes back to plain windows.
    static void setFactory(Factory factory);

protected:
    explicit BrovakReactWindow(ui::Rect frame) : ui::Window(frame) {}
};
