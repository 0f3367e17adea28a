/*
 * Animates the start screen's transitions. Keyframes slide and fade the start screen's four views
 * while the two screens cross-fade. Every path, animated or not, ends in completeTransition so the
 * navigation controller can move on. The back swipe is switched off on the source screen for the
 * animation and switched on again on the destination at its end.
 */
#include "Orvitane/OpenApp/OpenAppViewControllerAnimatedTransitioning.h"

#include "Orvitane/OpenApp/OpenAppViewController.h"
#include "platform/ui/NavigationController.h"

#include <array>

namespace {

// Moves the frame itself rather than a transform, so the finish block has to move the views back
// by the same amount.
void moveBy(ui::View& view, double dy) {
    auto frame = view.frame();
    frame.origin.y += dy;
    view.setFrame(frame);
}

// Does nothing for a null controller, one outside a navigation controller, or one without a pop
// recogniser.
void setInteractivePopEnabled(const std::shared_ptr<ui::ViewController>& controller, bool enabled) {
    if (!controller)
        return;
    if (auto navigation = controller->navigationController())
        if (auto recognizer = navigation->interactivePopGestureRecognizer())
            recognizer->setEnabled(enabled);
}

// Ends a transition that is not animated: the back swipe is on again and the stack moves on.
void completeUnanimated(const std::shared_ptr<ui::ViewControllerContextTransitioning>& context,
                        const std::shared_ptr<ui::ViewController>& destination) {
    setInteractivePopEnabled(destination, true);
    context->completeTransition(!context->transitionWasCancelled());
}

} // namespace

std::shared_ptr<OpenAppViewControllerAnimatedTransitioning>
OpenAppViewControllerAnimatedTransitioning::create(bool forward) {
    return std::shared_ptr<OpenAppViewControllerAnimatedTransitioning>(
        new OpenAppViewControllerAnimatedTransitioning(forward));
}

double OpenAppViewControllerAnimatedTransitioning::transitionDuration(
    const std::shared_ptr<ui::ViewControllerContextTransitioning>& context) const {
    (void)context;
    return 0.7;
}

void OpenAppViewControllerAnimatedTransitioning::animateTransition(
    const std::shared_ptr<ui::ViewControllerContextTransitioning>& context) {
    auto container = context->containerView();
    auto source = context->viewController(ui::TransitionContextKey::from);
    auto destination = context->viewController(ui::TransitionContextKey::to);
    // Without a container there is nowhere to put the destination view, so the transition only
    // completes. Otherwise the destination may be null here, which setInteractivePopEnabled
    // ignores.
    if (!container || !source || !destination) {
        if (!container)
            context->completeTransition(!context->transitionWasCancelled());
        else
            completeUnanimated(context, destination);
        return;
    }
    // Pushing, the start screen must be the source; popping, it must be the destination. Otherwise
    // nothing is animated.
    auto start = std::dynamic_pointer_cast<OpenAppViewController>(m_forward ? source : destination);
    if (!start) {
        completeUnanimated(context, destination);
        return;
    }
    // Lays out both screens first so the frames shifted below start from their laid-out positions.
    source->view()->layoutIfNeeded();
    destination->view()->layoutIfNeeded();
    auto other = m_forward ? destination : source;
    // Switched off on the source and back on on the destination in every completion, so no swipe
    // can start mid-animation.
    setInteractivePopEnabled(source, false);

    auto logo = start->logo.lock();
    auto buttonGroup = start->buttonGroup.lock();
    auto appDescription = start->appDescription.lock();
    auto appName = start->appName.lock();
    // The outlets are weak; if any of the four views is gone, nothing is animated.
    if (!logo || !buttonGroup || !appDescription || !appName) {
        completeUnanimated(context, destination);
        return;
    }
    // The destination view goes beneath the source, so the source covers it until the cross-fade.
    container->insertSubview(destination->view(), source->view());

    auto startView = start->view();
    auto otherView = other->view();
    // Popping, the four views start hidden and 12 points lower, with the start screen itself
    // opaque, so the keyframes raise them into place while fading them in.
    if (!m_forward) {
        for (const auto& v :
             std::array<std::shared_ptr<ui::View>, 4>{logo, appName, buttonGroup, appDescription})
            v->layer()->setOpacity(0);
        startView->layer()->setOpacity(1);
        for (const auto& v :
             std::array<std::shared_ptr<ui::View>, 4>{logo, appName, buttonGroup, appDescription})
            moveBy(*v, Y_AXIS_TRANSLATION);
    }
    otherView->layer()->setOpacity(0);

    // Forward: slide +12 (down) and opacity 0. Pop: slide −12 and opacity 1, which undoes the
    // 12-point drop made above.
    const double direction = m_forward ? 1 : -1;
    const float targetOpacity = m_forward ? 0 : 1;
    const double slide = direction * Y_AXIS_TRANSLATION;
    source->view()->layoutIfNeeded();
    destination->view()->layoutIfNeeded();

    const bool forward = m_forward;
    auto slideAndFade = [slide, targetOpacity](const std::shared_ptr<ui::View>& view) {
        moveBy(*view, slide);
        view->layer()->setOpacity(targetOpacity);
    };
    ui::View::animateKeyframes(
        transitionDuration(context), 0, {ui::CalculationMode::cubic},
        [&] {
            // Starts and durations are fractions of the 0.7 s. Button group 0–0.2, description
            // 0.15–0.3, name 0.3–0.45, logo 0.45–0.6. The four overlap slightly, bottom view
            // first.
            ui::View::addKeyframe(0, 0.2, [&] { slideAndFade(buttonGroup); });
            ui::View::addKeyframe(0.15, 0.15, [&] { slideAndFade(appDescription); });
            ui::View::addKeyframe(0.3, 0.15, [&] { slideAndFade(appName); });
            ui::View::addKeyframe(0.45, 0.15, [&] { slideAndFade(logo); });
            // Forward, the screens cross-fade over 0.6–1.0, after the four views are gone.
            // Popping, over 0–0.4, the start screen fades in and the leaving screen fades out.
            ui::View::addKeyframe(forward ? 0.6 : 0, 0.4, [&] {
                startView->layer()->setOpacity(targetOpacity);
                otherView->layer()->setOpacity(forward ? 1 : 0);
            });
        },
        [=](bool finished) {
            (void)finished;
            // Forward, the four views go back 12 points up and become opaque again, so the start
            // screen keeps its resting layout while it lies under the pushed screen.
            if (forward) {
                for (const auto& v :
                     std::array<std::shared_ptr<ui::View>, 4>{logo, appName, buttonGroup, appDescription})
                    moveBy(*v, -slide);
                for (const auto& v :
                     std::array<std::shared_ptr<ui::View>, 4>{logo, appName, buttonGroup, appDescription})
                    v->layer()->setOpacity(1);
            }
            startView->layer()->setOpacity(1);
            if (context->transitionWasCancelled())
                otherView->removeFromSuperview();
            setInteractivePopEnabled(destination, true);
            // Reports success only if the transition was not cancelled.
            context->completeTransition(!context->transitionWasCancelled());
        });
}
