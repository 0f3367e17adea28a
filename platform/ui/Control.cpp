/*
 * Keeps a list of actions, each with a mask of control events, and fires those whose mask meets
 * the events sent. The touch handlers track one touch sequence from began to ended or cancelled.
 * They keep the highlight in step with it and end in tapped, touchUpOutside or touchCancel.
 */
#include "platform/ui/Control.h"

namespace ui {

std::shared_ptr<Control> Control::create(Rect frame) {
    // The constructor is protected, so make_shared cannot reach it.
    return std::shared_ptr<Control>(new Control(frame));
}

void Control::addTarget(Action action, ControlEvent events) {
    if (action)
        m_targets.push_back({std::move(action), events});
}

void Control::addTarget(const std::shared_ptr<Object>& target, std::string selector, ControlEvent events) {
    // The target is held weakly so the control does not keep it alive; once the target is freed,
    // this action does nothing.
    std::weak_ptr<Object> weak = target;
    addTarget(
        [weak, selector](const std::shared_ptr<Control>& sender) {
            if (auto t = weak.lock())
                t->perform(selector, sender);
        },
        events);
}

void Control::sendActions(ControlEvent events) {
    // This needs the control to be owned by a shared_ptr, as create does.
    auto self = std::static_pointer_cast<Control>(shared_from_this());
    // Iterates a copy so that an action which adds or removes targets does not disturb the loop.
    auto targets = m_targets;
    for (const auto& t : targets)
        if (t.events & events)
            t.action(self);
}

bool Control::hasActions(ControlEvent events) const {
    for (const auto& t : m_targets)
        if (t.events & events)
            return true;
    return false;
}

ControlState Control::state() const {
    // Precedence is disabled, then highlighted, then selected.
    if (!m_enabled)
        return ControlState::disabled;
    if (m_highlighted)
        return ControlState::highlighted;
    if (m_selected)
        return ControlState::selected;
    return ControlState::normal;
}

std::shared_ptr<View> Control::hitTest(Point point, const Event* event) {
    if (!m_enabled)
        return nullptr;
    return View::hitTest(point, event);
}

void Control::touchesBegan(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    m_tracking = true;
    setHighlighted(true);
    sendActions(ControlEvent::touchDown);
}

void Control::touchesMoved(const Touches& touches, const Event& event) {
    (void)event;
    if (!m_tracking || touches.empty())
        return;
    setHighlighted(bounds().contains(touches.front()->location(this)));
}

void Control::touchesEnded(const Touches& touches, const Event& event) {
    (void)event;
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    // Lifting the touch inside a control that was disabled mid-touch still reports touchUpOutside,
    // because tapped needs the touch both inside and enabled.
    bool inside = !touches.empty() && bounds().contains(touches.front()->location(this));
    if (inside && m_enabled)
        tapped();
    else
        sendActions(ControlEvent::touchUpOutside);
}

void Control::touchesCancelled(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    sendActions(ControlEvent::touchCancel);
}

void Control::tapped() {
    sendActions(ControlEvent::touchUpInside | ControlEvent::primaryActionTriggered);
}

} // namespace ui
