/*
 * Keeps one shared on-screen keyboard whose frame follows the main screen's bounds: along the
 * bottom edge when shown, just below the screen when hidden. show and hide flip the visible flag
 * and send their notifications through post, which also remembers the end frame it announced.
 * screenDidChange compares that remembered frame with the current shown frame, so a rotation
 * re-announces the keyboard only when its frame actually moved.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"

namespace ui {

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

Rect Keyboard::shownFrame() const {
    Rect s = Screen::main()->bounds();
    // A wider-than-tall screen counts as landscape; an 844 x 390 screen gives height 209 and the
    // frame {0, 181, 844, 209}.
    double h = s.width() > s.height() ? landscapeHeight : portraitHeight;
    return {0, s.height() - h, s.width(), h};
}

Rect Keyboard::hiddenFrame() const {
    Rect shown = shownFrame();
    // Moved down by its own height, the hidden frame's top sits exactly on the screen's bottom
    // edge.
    return shown.offsetBy(0, shown.height());
}

Rect Keyboard::frame() const {
    return m_visible ? shownFrame() : hiddenFrame();
}

void Keyboard::post(const char* will, const char* did, Rect begin, Rect end) {
    m_announced = end;
    nlohmann::json info = {{frameBeginUserInfoKey, toJson(begin)},
                           {frameEndUserInfoKey, toJson(end)},
                           {animationDurationUserInfoKey, animationDuration}};
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Within each pair, the frame-change notification is posted before the show or hide one.
    center.post(willChangeFrameNotification, nullptr, info);
    center.post(will, nullptr, info);
    center.post(didChangeFrameNotification, nullptr, info);
    center.post(did, nullptr, info);
}

void Keyboard::show() {
    if (m_visible)
        return;
    m_visible = true;
    post(willShowNotification, didShowNotification, hiddenFrame(), shownFrame());
}

void Keyboard::hide() {
    if (!m_visible)
        return;
    m_visible = false;
    // The hide starts from the last announced frame, so it begins where observers were last told
    // the keyboard was.
    post(willHideNotification, didHideNotification, m_announced, hiddenFrame());
}

void Keyboard::screenDidChange() {
    if (!m_visible || m_announced == shownFrame())
        return;
    post(willShowNotification, didShowNotification, m_announced, shownFrame());
}

} // namespace ui
