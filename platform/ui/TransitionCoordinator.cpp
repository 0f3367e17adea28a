/*
 * Collects the animations and completions that others join to a change of screen size.
 * runAnimations runs the animations once, in one block of the coordinator's duration, and complete
 * runs the completions and drops them.
 */
#include "platform/ui/TransitionCoordinator.h"

#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<TransitionCoordinator> TransitionCoordinator::create(Size targetSize, double duration) {
    return std::shared_ptr<TransitionCoordinator>(new TransitionCoordinator(targetSize, duration));
}

bool TransitionCoordinator::animateAlongsideTransition(std::function<void()> animation,
                                                       std::function<void()> completion) {
    // Joining after runAnimations is refused, even for a completion alone.
    if (m_ran)
        return false;
    if (animation)
        m_animations.push_back(std::move(animation));
    if (completion)
        m_completions.push_back(std::move(completion));
    return true;
}

void TransitionCoordinator::runAnimations() {
    if (m_ran)
        return;
    m_ran = true;
    auto animations = std::move(m_animations);
    // View::animate runs the block before it returns, so capturing the local list by reference
    // holds.
    View::animate(m_duration, [&] {
        for (const auto& a : animations)
            a();
    });
}

void TransitionCoordinator::complete() {
    auto completions = std::move(m_completions);
    m_completions.clear();
    for (const auto& c : completions)
        c();
}

} // namespace ui
