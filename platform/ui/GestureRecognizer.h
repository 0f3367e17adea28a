#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;

enum class GestureRecognizerState { possible, began, changed, ended, cancelled, failed };

// Asked by a recognizer before it leaves the possible state, and about its touches.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
        (void)recognizer;
        return true;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) {
        (void)recognizer, (void)touch;
        return true;
    }
};

// Turns touch sequences on its view into a gesture. The window hands it the touches of every sequence
// that begins on its view or a descendant. Actions run on each change to began, changed, ended (the
// recognized state of discrete gestures) and cancelled.
class GestureRecognizer : public Object {
public:
    using Action = std::function<void(GestureRecognizer& recognizer)>;
    ~GestureRecognizer() override;

    void addTarget(Action action) { m_actions.push_back(std::move(action)); }
    // Target-action: the target is held weakly; the action runs only while the target lives.
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(GestureRecognizer&)) {
        std::weak_ptr<T> weak = target;
        addTarget([weak, action](GestureRecognizer& r) {
            if (auto t = weak.lock())
                ((*t).*action)(r);
        });
    }
    void removeAllTargets() { m_actions.clear(); }

    GestureRecognizerState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    // Disabling a recognizer in the middle of a gesture cancels it.
    void setEnabled(bool enabled);
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<View> view() const { return m_view.lock(); }
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }

    std::size_t numberOfTouches() const { return m_touches.size(); }
    // The centroid of the current touches in `view`'s coordinates.
    Point location(const View* inView) const;

    // From the window.
    virtual void touchesBegan(const Touches& touches, const Event& event);
    virtual void touchesMoved(const Touches& touches, const Event& event);
    virtual void touchesEnded(const Touches& touches, const Event& event);
    virtual void touchesCancelled(const Touches& touches, const Event& event);
    // Back to possible, once a sequence is over.
    virtual void reset();

    // True between a began state and the end of the gesture, and for a recognized discrete gesture.
    bool hasRecognized() const {
        return m_state == GestureRecognizerState::began || m_state == GestureRecognizerState::changed ||
               m_state == GestureRecognizerState::ended;
    }

protected:
    GestureRecognizer() = default;
    // Moves to `state`, asking the delegate first when leaving possible for began or ended, and runs the
    // actions. A refused begin fails the recognizer.
    void setState(GestureRecognizerState state);
    const Touches& touches() const { return m_touches; }
    std::size_t maximumTouchesSeen() const { return m_maximumTouches; }

private:
    friend class View;
    std::vector<Action> m_actions;
    GestureRecognizerState m_state = GestureRecognizerState::possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::weak_ptr<View> m_view;
    Touches m_touches;
    std::size_t m_maximumTouches = 0;
};

} // namespace ui
