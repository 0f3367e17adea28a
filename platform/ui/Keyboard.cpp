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
    double h = s.width() > s.height() ? landscapeHeight : portraitHeight;
    return {0, s.height() - h, s.width(), h};
}

Rect Keyboard::hiddenFrame() const {
    Rect shown = shownFrame();
    return shown.offsetBy(0, shown.height());
}

Rect Keyboard::frame() const {
    return m_visible ? shownFrame() : hiddenFrame();
}

void Keyboard::show() {
    if (m_visible)
        return;
    m_visible = true;
    nlohmann::json info = {{frameBeginUserInfoKey, toJson(hiddenFrame())},
                           {frameEndUserInfoKey, toJson(shownFrame())},
                           {animationDurationUserInfoKey, animationDuration}};
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post(willShowNotification, nullptr, info);
    center.post(didShowNotification, nullptr, info);
}

void Keyboard::hide() {
    if (!m_visible)
        return;
    m_visible = false;
    nlohmann::json info = {{frameBeginUserInfoKey, toJson(shownFrame())},
                           {frameEndUserInfoKey, toJson(hiddenFrame())},
                           {animationDurationUserInfoKey, animationDuration}};
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.post(willHideNotification, nullptr, info);
    center.post(didHideNotification, nullptr, info);
}

} // namespace ui
