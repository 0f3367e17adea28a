#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {

class ViewController;

enum class TransitionContextKey { from, to };

// What an animated transition works with: the container view, the two controllers, whether it was
// cancelled, and the call that ends it.
class ViewControllerContextTransitioning {
public:
    virtual ~ViewControllerContextTransitioning() = default;
    virtual std::shared_ptr<View> containerView() const = 0;
    virtual std::shared_ptr<ViewController> viewController(TransitionContextKey key) const = 0;
    virtual std::shared_ptr<View> view(TransitionContextKey key) const = 0;
    virtual bool isAnimated() const = 0;
    virtual bool isInteractive() const = 0;
    virtual bool transitionWasCancelled() const = 0;
    // Ends the transition: true when the destination is now shown, false when it was cancelled.
    virtual void completeTransition(bool didComplete) = 0;
};

// An object that animates a push or pop handed to it by a navigation controller's delegate.
class ViewControllerAnimatedTransitioning {
public:
    virtual ~ViewControllerAnimatedTransitioning() = default;
    virtual double
    transitionDuration(const std::shared_ptr<ViewControllerContextTransitioning>& context) const = 0;
    virtual void animateTransition(const std::shared_ptr<ViewControllerContextTransitioning>& context) = 0;
};

} // namespace ui
