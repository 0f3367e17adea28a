/*
 * Implements first-responder bookkeeping and the default forwarding of events along the responder
 * chain. A window keeps its first responder in one weak slot, m_firstResponder, and
 * becomeFirstResponder, resignFirstResponder and isFirstResponder read or change that slot on the
 * window that responderWindow returns. Taking the slot first asks the current holder to resign, so
 * a window has at most one holder. Each touch and motion handler passes the event to
 * nextResponder; at the end of the chain, motionBegan and motionEnded count the phase on the event
 * as unhandled.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/Window.h"

namespace ui {

bool Responder::becomeFirstResponder() {
    if (!canBecomeFirstResponder())
        return false;
    auto window = responderWindow();
    if (!window)
        return false;
    // lock yields null once the previous holder has been destroyed, and that counts as no holder.
    auto current = window->m_firstResponder.lock();
    // Already the holder: succeed without running didBecomeFirstResponder a second time.
    if (current.get() == this)
        return true;
    // A holder that refuses to resign keeps the slot, and this call fails.
    if (current && !current->resignFirstResponder())
        return false;
    // shared_from_this needs this object to be owned by a shared_ptr already; the window keeps
    // only a weak reference, so it does not keep the responder alive.
    window->m_firstResponder = std::static_pointer_cast<Responder>(shared_from_this());
    // Runs only after the slot is set, so isFirstResponder is already true inside the hook.
    didBecomeFirstResponder();
    return true;
}

// Returns true even when this object is not the holder or has no window; only
// canResignFirstResponder can refuse, and the hook runs only when the slot really changes.
bool Responder::resignFirstResponder() {
    if (!canResignFirstResponder())
        return false;
    auto window = responderWindow();
    if (window && window->m_firstResponder.lock().get() == this) {
        window->m_firstResponder.reset();
        didResignFirstResponder();
    }
    return true;
}

bool Responder::isFirstResponder() const {
    auto window = responderWindow();
    return window && window->m_firstResponder.lock().get() == this;
}

void Responder::touchesBegan(const Touches& touches, const Event& event) {
    if (auto next = nextResponder())
        next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const Touches& touches, const Event& event) {
    if (auto next = nextResponder())
        next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const Touches& touches, const Event& event) {
    if (auto next = nextResponder())
        next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const Touches& touches, const Event& event) {
    if (auto next = nextResponder())
        next->touchesCancelled(touches, event);
}
// With no next responder, the phase is counted on the event as unhandled; motionCancelled below
// counts nothing.
void Responder::motionBegan(EventSubtype motion, const Event* event) {
    if (auto next = nextResponder())
        next->motionBegan(motion, event);
    else if (event)
        ++event->motionPhasesUnhandled;
}
void Responder::motionEnded(EventSubtype motion, const Event* event) {
    if (auto next = nextResponder())
        next->motionEnded(motion, event);
    else if (event)
        ++event->motionPhasesUnhandled;
}
void Responder::motionCancelled(EventSubtype motion, const Event* event) {
    if (auto next = nextResponder())
        next->motionCancelled(motion, event);
}

} // namespace ui
