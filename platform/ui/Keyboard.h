#pragma once

#include "platform/ui/Geometry.h"

#include <memory>

namespace ui {

// The on-screen keyboard: it shows while a text field is first responder. Showing and hiding post the
// will-show and will-hide notifications (and the did- ones, and the frame-change ones) with the begin
// and end frames (as [x, y, w, h]) and the animation duration (seconds) in their user info. When the
// screen turns while it shows, its frame changes with it, and it posts will-change-frame and will-show
// (then the did- ones) with the new frame.
class Keyboard {
public:
    static constexpr const char* willShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* didShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* willHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* didHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* willChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
    static constexpr const char* didChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
    static constexpr const char* frameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* frameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* animationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr double animationDuration = 0.25;
    static constexpr double portraitHeight = 291;
    static constexpr double landscapeHeight = 209;

    static Keyboard& shared();

    bool isVisible() const { return m_visible; }
    // The keyboard's frame on the main screen while visible; below the screen otherwise.
    Rect frame() const;
    void show();
    void hide();
    // After the main screen's bounds changed (a rotation).
    void screenDidChange();

private:
    Keyboard() = default;
    Rect shownFrame() const;
    Rect hiddenFrame() const;
    void post(const char* will, const char* did, Rect begin, Rect end);
    bool m_visible = false;
    // The frame the last notifications announced, where the keyboard is now.
    Rect m_announced;
};

} // namespace ui
