#pragma once

#include "BrovakNative/BrovakReactWindow.h"

#include <memory>

// The app window as the launcher extends it: it can become first responder, and a shake opens the
// running app's developer menu. Main thread.
class LauncherReactWindow : public BrovakReactWindow {
public:
    static std::shared_ptr<LauncherReactWindow> create(ui::Rect frame);
    // Makes every app window from now on one of these. Safe to repeat.
    static void install();

    bool canBecomeFirstResponder() const override { return true; }
    // A shake opens the menu; no motion goes on to the window class.
    void motionBegan(ui::EventSubtype motion, const ui::Event* event) override;

protected:
    explicit LauncherReactWindow(ui::Rect frame) : BrovakReactWindow(frame) {}
};
