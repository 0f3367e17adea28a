#pragma once

#include "platform/ui/FlagSet.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class ControlEvent : unsigned {
    touchDown = 1 << 0,
    touchUpInside = 1 << 6,
    touchUpOutside = 1 << 7,
    touchCancel = 1 << 8,
    valueChanged = 1 << 12,
    primaryActionTriggered = 1 << 13,
    editingDidBegin = 1 << 16,
    editingChanged = 1 << 17,
    editingDidEnd = 1 << 18,
    editingDidEndOnExit = 1 << 19,
};
template <> struct IsFlagSet<ControlEvent> : std::true_type {};

enum class ControlState { normal, highlighted, disabled, selected };

// A view that turns touches into actions for control events. A disabled control takes no touches:
// they go to the view beneath.
class Control : public View {
public:
    using Action = std::function<void(const std::shared_ptr<Control>& sender)>;

    static std::shared_ptr<Control> create(Rect frame = {});

    void addTarget(Action action, ControlEvent events);
    // Target-action by name: the target is held weakly and the selector is performed on it through the
    // class registry with the control as sender (storyboard actions).
    void addTarget(const std::shared_ptr<Object>& target, std::string selector, ControlEvent events);
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(const std::shared_ptr<Object>&),
                   ControlEvent events) {
        std::weak_ptr<T> weak = target;
        addTarget(
            [weak, action](const std::shared_ptr<Control>& sender) {
                if (auto t = weak.lock())
                    ((*t).*action)(sender);
            },
            events);
    }
    void removeAllTargets() { m_targets.clear(); }
    void sendActions(ControlEvent events);
    bool hasActions(ControlEvent events) const;

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    ControlState state() const;
    // A one-finger single tap on a control with a tap action of its own (buttons, switches) is the
    // control's: single-tap recognizers of the views around it do not take part.
    virtual bool takesSingleTapsFromEnclosingRecognizers() const { return false; }

    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;

protected:
    explicit Control(Rect frame, std::shared_ptr<Layer> layer = nullptr) : View(frame, std::move(layer)) {}
    // A completed tap (touch up inside); the default sends touchUpInside and primaryActionTriggered.
    virtual void tapped();

private:
    struct Target {
        Action action;
        ControlEvent events;
    };
    std::vector<Target> m_targets;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_tracking = false;
};

} // namespace ui
