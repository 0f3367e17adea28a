#pragma once

#include "platform/ui/ViewControllerContextTransitioning.h"

#include <memory>

// The start-screen transition, 0.7 s of keyframes: pushing, the start screen's button group,
// description, name and logo slide down and fade out one after the other, then the start screen
// cross-fades into the new screen; popping, the leaving screen vanishes and the four rise back in.
// One animator serves one transition. Main thread.
class OpenAppViewControllerAnimatedTransitioning : public ui::ViewControllerAnimatedTransitioning {
public:
    static std::shared_ptr<OpenAppViewControllerAnimatedTransitioning> create(bool forward);

    // True for a push away from the start screen, false for a pop back to it.
    bool forward() const { return m_forward; }

    double
    transitionDuration(const std::shared_ptr<ui::ViewControllerContextTransitioning>& context) const override;
    // A transition it cannot animate (no start screen where one is expected, a content view missing)
    // completes at once, so that the navigation controller can move on.
    void animateTransition(const std::shared_ptr<ui::ViewControllerContextTransitioning>& context) override;

private:
    explicit OpenAppViewControllerAnimatedTransitioning(bool forward) : m_forward(forward) {}

    static constexpr double Y_AXIS_TRANSLATION = 12;
    const bool m_forward;
};
