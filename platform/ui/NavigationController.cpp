/*
 * Keeps the stack of child screens and shows each change to it: push, pop and replacement edit
 * m_stack at once, then hand the change to transition, which builds a Context and either gives it
 * to the delegate's animator, runs the built-in slide, or completes it on the spot. Every path
 * ends in Context::completeTransition, which calls finishTransition to settle views, parent links
 * and appearance calls, or roll them back on cancel. While m_transitioning is set, further
 * requests wait in m_queued and are replayed after the finish. An edge pan starts an interactive
 * pop whose context is kept in m_interactive and moved by the finger until release. updateBar
 * rebuilds the bar's items from the stack after each change.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Screen.h"

#include <algorithm>

namespace ui {

// The transition context of one push or pop.
class NavigationController::Context : public ViewControllerContextTransitioning,
                                      public std::enable_shared_from_this<NavigationController::Context> {
public:
    // Weak, so a context kept by an animator or by m_interactive does not keep the controller
    // alive.
    std::weak_ptr<NavigationController> navigation;
    std::shared_ptr<View> container;
    std::shared_ptr<ViewController> from;
    std::shared_ptr<ViewController> to;
    NavigationControllerOperation operation = NavigationControllerOperation::none;
    bool animated = false;
    bool interactive = false;
    // Set by edgePan on release; the slide's completion passes its negation to completeTransition.
    bool cancelled = false;
    // Guards completeTransition so that finishTransition runs at most once per context.
    bool completed = false;
    // True only for the built-in slide, whose moved frames finishTransition puts back to the
    // content frame.
    bool standard = false;
    // The appearance calls were begun, so the finish must end them, whatever happened in between (the
    // controller's window may have been hidden while the new screen's view loaded).
    bool appearanceBegun = false;
    // Fraction of the container's width the finger has moved, clamped to 0..1.
    double progress = 0;
    // The stack as it was before the change, put back on cancel; setViewControllers passes it
    // empty, so a cancel there keeps the new stack.
    std::vector<std::shared_ptr<ViewController>> restoreOnCancel;

    std::shared_ptr<View> containerView() const override { return container; }
    std::shared_ptr<ViewController> viewController(TransitionContextKey key) const override {
        // Any key other than from yields the incoming controller.
        return key == TransitionContextKey::from ? from : to;
    }
    std::shared_ptr<View> view(TransitionContextKey key) const override {
        auto c = viewController(key);
        return c ? c->view() : nullptr;
    }
    bool isAnimated() const override { return animated; }
    bool isInteractive() const override { return interactive; }
    bool transitionWasCancelled() const override { return cancelled; }
    // A second call is ignored; if the controller is gone, the transition just ends.
    void completeTransition(bool didComplete) override {
        if (completed)
            return;
        completed = true;
        if (auto nav = navigation.lock())
            nav->finishTransition(shared_from_this(), didComplete);
    }
};

std::shared_ptr<NavigationController>
NavigationController::create(std::shared_ptr<ViewController> rootViewController) {
    // The constructor is protected, so make_shared cannot reach it.
    auto nav = std::shared_ptr<NavigationController>(new NavigationController);
    if (rootViewController)
        nav->setViewControllers({rootViewController}, false);
    return nav;
}

// A screen the controller itself presents wins over the top screen; then the chain of presented
// screens is followed to its end.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (auto p = presentedViewController())
        top = p;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!m_bar) {
        // Built on first use with the screen's width and no large titles; loadView and
        // viewWillLayoutSubviews reset the frame later.
        m_bar = NavigationBar::create(NavigationBar::frameOnScreen(Screen::main()->bounds().width(), false));
        m_bar->setAutoresizingMask(AutoresizingMask::flexibleWidth);
        std::weak_ptr<NavigationController> weak =
            std::static_pointer_cast<NavigationController>(shared_from_this());
        // The bar is owned by the controller, so the back handler holds it weakly to avoid a
        // cycle.
        m_bar->setOnBack([weak] {
            if (auto self = weak.lock())
                self->popViewController(true);
        });
    }
    return m_bar;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;
    m_barHidden = hidden;
    navigationBar()->setHidden(hidden);
}

std::shared_ptr<GestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
    if (!m_popRecognizer) {
        // Built on first use; loadView attaches this same recognizer to the root view.
        m_popRecognizer = ScreenEdgePanGestureRecognizer::create();
        m_popRecognizer->setEdges(RectEdge::left);
        std::weak_ptr<NavigationController> weak =
            std::static_pointer_cast<NavigationController>(shared_from_this());
        m_popRecognizer->addTarget([weak](GestureRecognizer& r) {
            if (auto self = weak.lock())
                self->edgePan(r);
        });
    }
    return m_popRecognizer;
}

bool NavigationController::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    (void)recognizer;
    // With one screen, or a transition running, there is nothing to swipe back to.
    return m_stack.size() > 1 && !m_transitioning;
}

void NavigationController::loadView() {
    auto root = View::create(Screen::main()->bounds());
    root->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    // The container fills the root; the bar is added after it, so it comes later among the root's
    // subviews.
    m_container = View::create(root->bounds());
    m_container->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    root->addSubview(m_container);
    auto bar = navigationBar();
    bar->setFrame(NavigationBar::frameOnScreen(root->bounds().width(), bar->prefersLargeTitles()));
    root->addSubview(bar);
    root->addGestureRecognizer(interactivePopGestureRecognizer());
    setView(root);
    // A stack set before the view loaded gets its top view installed now.
    if (auto top = topViewController())
        installChildView(top);
    updateBar();
}

void NavigationController::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    // The bar follows the screen's orientation.
    auto root = viewIfLoaded();
    // Only a bar still inside the root is reframed, for the current width.
    if (m_bar && root && m_bar->superview() == root)
        m_bar->setFrame(NavigationBar::frameOnScreen(root->bounds().width(), m_bar->prefersLargeTitles()));
}

Rect NavigationController::contentFrame() const {
    // Before the view loads, the screen's bounds serve as the content frame.
    return m_container ? m_container->bounds() : Screen::main()->bounds();
}

void NavigationController::installChildView(const std::shared_ptr<ViewController>& controller) {
    auto v = controller->view();
    v->setFrame(contentFrame());
    v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    // Skips the add when the view is already in the container.
    if (v->superview() != m_container)
        m_container->addSubview(v);
}

void NavigationController::updateBar() {
    if (!m_bar)
        return;
    // One item per stack entry, bottom to top, so the bar knows whether a back button applies.
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (const auto& c : m_stack)
        items.push_back(c->navigationItem());
    m_bar->setItems(items);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
    // Only the top child gets appearance calls forwarded.
    if (auto top = topViewController())
        return {top};
    return {};
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    if (m_transitioning) {
        // The list is copied into the closure and replayed whole after the running transition
        // ends.
        m_queued.push_back([this, controllers, animated] { setViewControllers(controllers, animated); });
        return;
    }
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto oldTop = topViewController();
    // Controllers dropped by the new list leave now, except the old top, which must stay to
    // transition out.
    for (const auto& c : m_stack)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end() && c != oldTop)
            c->removeFromParent();
    for (const auto& c : controllers)
        if (c->parent() != self) {
            addChild(c);
            c->didMoveToParent(self);
        }
    auto newTop = controllers.empty() ? nullptr : controllers.back();
    m_stack = std::move(controllers);
    // No transition when the top is unchanged or nothing is on screen; a dropped old top leaves at
    // once instead.
    if (oldTop == newTop || !isViewLoaded()) {
        if (oldTop && oldTop != newTop && std::find(m_stack.begin(), m_stack.end(), oldTop) == m_stack.end())
            oldTop->removeFromParent();
        updateBar();
        return;
    }
    // The operation follows the old top: still in the new stack means going deeper. [A,B] to
    // [A,B,C] keeps B, so push; [A,B,C] to [A] drops C, so pop.
    bool inStack = oldTop && std::find(m_stack.begin(), m_stack.end(), oldTop) != m_stack.end();
    transition(oldTop, newTop,
               inStack ? NavigationControllerOperation::push : NavigationControllerOperation::pop, animated,
               false, {});
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller,
                                              bool animated) {
    // Null or already-stacked controllers are ignored.
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return;
    if (m_transitioning) {
        m_queued.push_back([this, controller, animated] { pushViewController(controller, animated); });
        return;
    }
    auto from = topViewController();
    auto restore = m_stack;
    m_stack.push_back(controller);
    addChild(controller);
    // With no view or no previous top there is nothing to animate: the child joins at once, and
    // its view goes in only if the controller's view exists.
    if (!isViewLoaded() || !from) {
        controller->didMoveToParent(std::static_pointer_cast<ViewController>(shared_from_this()));
        if (isViewLoaded())
            installChildView(controller);
        updateBar();
        return;
    }
    // didMoveToParent waits for finishTransition, so a cancelled push can undo the add.
    transition(from, controller, NavigationControllerOperation::push, animated, false, restore);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // The root is never popped; returns null.
    if (m_stack.size() <= 1)
        return nullptr;
    if (m_transitioning) {
        // Returns the current top although the pop runs later; the replayed pop checks the size
        // again.
        auto top = m_stack.back();
        m_queued.push_back([this, animated] { popViewController(animated); });
        return top;
    }
    auto restore = m_stack;
    auto from = m_stack.back();
    m_stack.pop_back();
    auto to = m_stack.back();
    // The parent link is cut when the transition completes, or kept on cancel.
    from->willMoveToParent(nullptr);
    if (!isViewLoaded()) {
        // Without a view there is no transition and no appearance call.
        from->removeFromParent();
        return from;
    }
    transition(from, to, NavigationControllerOperation::pop, animated, false, restore);
    return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front(), animated);
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::popToViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    // Nothing to pop when the controller is absent or already on top.
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    // The screens between leave without being shown; the top one leaves with the transition.
    for (std::size_t i = 0; i + 1 < popped.size(); ++i) {
        m_stack.erase(std::find(m_stack.begin(), m_stack.end(), popped[i]));
        popped[i]->removeFromParent();
    }
    popViewController(animated);
    return popped;
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to,
                                      NavigationControllerOperation operation, bool animated,
                                      bool interactive,
                                      std::vector<std::shared_ptr<ViewController>> restoreOnCancel) {
    // Set first, so requests made from delegate or animator callbacks queue.
    m_transitioning = true;
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto context = std::make_shared<Context>();
    context->navigation = self;
    context->container = m_container;
    context->from = from;
    context->to = to;
    context->operation = operation;
    context->animated = animated;
    context->interactive = interactive;
    context->restoreOnCancel = std::move(restoreOnCancel);

    auto d = delegate();
    if (d)
        d->willShow(*this, to, animated);
    std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
    // An animator is asked for only for an animated change with a screen to leave.
    if (d && animated && from)
        animator = d->animationControllerFor(*this, operation, from, to);
    if (animator)
        context->interactive = false;

    // Appearance calls are sent only while the controller itself is on screen or appearing.
    bool onScreen =
        appearanceState() == AppearanceState::appeared || appearanceState() == AppearanceState::appearing;
    auto toView = to->view();
    if (!(toView->frame().size == contentFrame().size))
        toView->setFrame(contentFrame());
    toView->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    // Recorded so that finishTransition ends exactly the calls begun here.
    context->appearanceBegun = onScreen;
    if (onScreen && from)
        from->beginAppearanceTransition(false, animated);
    if (onScreen)
        to->beginAppearanceTransition(true, animated);

    if (animator) {
        // The animator must call completeTransition; until then m_transitioning stays set and
        // requests queue.
        animator->animateTransition(context);
        return;
    }
    auto fromView = from ? from->view() : nullptr;
    // With no animation or no leaving view, the change completes synchronously.
    if (!animated || !fromView) {
        m_container->addSubview(toView);
        context->completeTransition(true);
        return;
    }
    // The standard slide: the new screen comes in from the right; a pop slides the old one out to it.
    context->standard = true;
    // With w = 375, a push starts the new view at x = 375 and moves the old to -112.5; a pop
    // starts the new view at -112.5 beneath the old and moves the old to 375.
    double w = m_container->bounds().width();
    Rect frame = contentFrame();
    if (operation == NavigationControllerOperation::push) {
        View::performWithoutAnimation([&] { toView->setFrame(frame.offsetBy(w, 0)); });
        m_container->addSubview(toView);
    } else {
        View::performWithoutAnimation([&] { toView->setFrame(frame.offsetBy(-w * 0.3, 0)); });
        m_container->insertSubview(toView, fromView);
    }
    // The gesture now owns the frames through edgePan; completion waits for the finger to lift.
    if (context->interactive) {
        m_interactive = context;
        return;
    }
    View::animate(
        standardTransitionDuration,
        [&] {
            toView->setFrame(frame);
            fromView->setFrame(
                frame.offsetBy(operation == NavigationControllerOperation::push ? -w * 0.3 : w, 0));
        },
        [context](bool) { context->completeTransition(!context->cancelled); });
}

void NavigationController::finishTransition(const std::shared_ptr<Context>& context, bool completed) {
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    // Uses the flag from the start of the transition, not the current state, so begins and ends
    // pair up.
    const bool onScreen = context->appearanceBegun;
    auto from = context->from;
    auto to = context->to;
    Rect frame = contentFrame();
    if (completed) {
        if (from && from->viewIfLoaded() && from != to)
            from->viewIfLoaded()->removeFromSuperview();
        if (to->view()->superview() != m_container)
            m_container->addSubview(to->view());
        // The slide left the leaving view offset; both go back to the content frame in case they
        // are shown again.
        if (context->standard)
            View::performWithoutAnimation([&] {
                to->view()->setFrame(frame);
                if (from && from->viewIfLoaded())
                    from->viewIfLoaded()->setFrame(frame);
            });
        // A completed pop cuts the leaving screen's parent link only if it is no longer stacked; a
        // completed push finishes adding the new one.
        if (context->operation == NavigationControllerOperation::pop && from &&
            std::find(m_stack.begin(), m_stack.end(), from) == m_stack.end())
            from->removeFromParent();
        else if (context->operation == NavigationControllerOperation::push)
            to->didMoveToParent(self);
        if (onScreen) {
            if (from)
                from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
    } else {
        // Cancelled: the incoming view leaves and the outgoing one is put back in place.
        if (to->viewIfLoaded() && to != from)
            to->viewIfLoaded()->removeFromSuperview();
        if (from && from->viewIfLoaded()) {
            if (from->viewIfLoaded()->superview() != m_container)
                m_container->addSubview(from->viewIfLoaded());
            View::performWithoutAnimation([&] { from->viewIfLoaded()->setFrame(frame); });
        }
        if (!context->restoreOnCancel.empty())
            m_stack = context->restoreOnCancel;
        // A cancelled push undoes addChild.
        if (context->operation == NavigationControllerOperation::push)
            to->removeFromParent();
        // The begun transitions are closed in reverse: the incoming screen disappears and the
        // outgoing one reappears, each with a begin and end pair.
        if (onScreen) {
            to->beginAppearanceTransition(false, context->animated);
            to->endAppearanceTransition();
            if (from) {
                from->beginAppearanceTransition(true, context->animated);
                from->endAppearanceTransition();
            }
        }
    }
    // Cleared before the delegate and replayed requests run, so they act at once instead of
    // queuing again.
    m_transitioning = false;
    if (m_interactive == context)
        m_interactive.reset();
    updateBar();
    if (completed)
        if (auto d = delegate())
            d->didShow(*this, to, context->animated);
    // Moved out first: if a replayed request starts a new transition, later ones queue again for
    // its end.
    auto queued = std::move(m_queued);
    m_queued.clear();
    for (const auto& q : queued)
        q();
}

void NavigationController::edgePan(GestureRecognizer& recognizer) {
    auto& pan = static_cast<ScreenEdgePanGestureRecognizer&>(recognizer);
    // Width 1 without a container keeps the division below defined.
    double w = m_container ? m_container->bounds().width() : 1;
    switch (recognizer.state()) {
    case GestureRecognizerState::began: {
        // When the recognizer has a delegate, this controller's own check is not applied here.
        if (!recognizer.delegate() && !gestureRecognizerShouldBegin(recognizer))
            return;
        if (m_stack.size() < 2 || m_transitioning)
            return;
        auto restore = m_stack;
        auto from = m_stack.back();
        m_stack.pop_back();
        auto to = m_stack.back();
        from->willMoveToParent(nullptr);
        // An animated, interactive pop; without a delegate animator it stops with its context in
        // m_interactive.
        transition(from, to, NavigationControllerOperation::pop, true, true, restore);
        break;
    }
    case GestureRecognizerState::changed:
        if (auto c = m_interactive) {
            // A 150 pt drag on a 375 pt container gives 0.4.
            c->progress = std::clamp(pan.translation().x / w, 0.0, 1.0);
            Rect frame = contentFrame();
            View::performWithoutAnimation([&] {
                // The leaving view follows the finger; the one below slides from -0.3 w toward 0
                // as progress grows.
                c->from->view()->setFrame(frame.offsetBy(w * c->progress, 0));
                c->to->view()->setFrame(frame.offsetBy(-w * 0.3 * (1 - c->progress), 0));
            });
        }
        break;
    case GestureRecognizerState::ended:
    case GestureRecognizerState::cancelled:
        if (auto c = m_interactive) {
            c->progress = std::clamp(pan.translation().x / w, 0.0, 1.0);
            // Completes only on a normal end past halfway; a cancelled gesture always rolls back.
            bool complete = recognizer.state() == GestureRecognizerState::ended && c->progress > 0.5;
            c->cancelled = !complete;
            // Only the distance left is animated: completing from 0.8 takes 0.35 × 0.2 = 0.07 s,
            // cancelling from 0.4 takes 0.14 s, never under 0.01 s.
            double remaining = standardTransitionDuration * (complete ? 1 - c->progress : c->progress);
            Rect frame = contentFrame();
            auto fromView = c->from->view();
            auto toView = c->to->view();
            View::animate(
                std::max(remaining, 0.01),
                [&] {
                    fromView->setFrame(complete ? frame.offsetBy(w, 0) : frame);
                    toView->setFrame(complete ? frame : frame.offsetBy(-w * 0.3, 0));
                },
                [c](bool) { c->completeTransition(!c->cancelled); });
        }
        break;
    default:
        break;
    }
}

void NavigationController::viewWillTransition(Size toSize,
                                              const std::shared_ptr<TransitionCoordinator>& coordinator) {
    // Only forwards to the base; the bar's frame is reset in viewWillLayoutSubviews.
    ViewController::viewWillTransition(toSize, coordinator);
}

} // namespace ui
