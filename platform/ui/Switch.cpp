/*
 * Creates switches and flips their state on a tap; setOn changes the state without sending any
 * action, and its animated flag has no effect.
 */
#include "platform/ui/Switch.h"

namespace ui {

std::shared_ptr<Switch> Switch::create(Rect frame) {
    return std::shared_ptr<Switch>(new Switch(frame));
}

void Switch::setOn(bool on, bool animated) {
    (void)animated;
    m_on = on;
}

void Switch::tapped() {
    m_on = !m_on;
    sendActions(ControlEvent::valueChanged | ControlEvent::touchUpInside |
                ControlEvent::primaryActionTriggered);
}

} // namespace ui
