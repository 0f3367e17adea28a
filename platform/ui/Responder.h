#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/Object.h"

#include <memory>
#include <vector>

namespace ui {

class Window;

using Touches = std::vector<std::shared_ptr<Touch>>;

// An object in the responder chain: views, view controllers, windows, the application delegate.
// Events a responder does not handle go to its next responder.
class Responder : public Object {
public:
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Becomes its window's first responder; false when it cannot or has no window.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    virtual void touchesBegan(const Touches& touches, const Event& event);
    virtual void touchesMoved(const Touches& touches, const Event& event);
    virtual void touchesEnded(const Touches& touches, const Event& event);
    virtual void touchesCancelled(const Touches& touches, const Event& event);

    virtual void motionBegan(EventSubtype motion, const Event* event);
    virtual void motionEnded(EventSubtype motion, const Event* event);
    virtual void motionCancelled(EventSubtype motion, const Event* event);

    // The window whose first responder this object can be (a view's window, a view controller's
    // view's window, a window itself).
    virtual std::shared_ptr<Window> responderWindow() const { return nullptr; }

protected:
    Responder() = default;
    // Told after the first-responder status changed, for keyboards and the like.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

} // namespace ui
