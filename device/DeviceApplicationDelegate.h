#pragma once

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

#include <memory>

// An application delegate that only keeps a window, for runs of the runtime host without the launcher
// (host tests, benchmarks): the host hides that window while an app runs and shows it again after.
class DeviceApplicationDelegate : public ui::ApplicationDelegate {
public:
    bool respondsToWindow() const override { return true; }
    std::shared_ptr<ui::Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<ui::Window> window) override { m_window = std::move(window); }

private:
    std::shared_ptr<ui::Window> m_window;
};
