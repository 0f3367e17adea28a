#pragma once

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

#include <memory>

// The device's application delegate until the launcher application takes that place: it keeps the
// launcher's window, which the host hides while an app runs and shows again when it stops.
class DeviceApplicationDelegate : public ui::ApplicationDelegate {
public:
    bool respondsToWindow() const override { return true; }
    std::shared_ptr<ui::Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<ui::Window> window) override { m_window = std::move(window); }

private:
    std::shared_ptr<ui::Window> m_window;
};
