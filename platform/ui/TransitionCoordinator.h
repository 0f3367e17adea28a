#pragma once

#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// Handed to viewWillTransition while the size of the screen changes (a rotation): animations to run
// alongside, and completions to run when the change is done.
class TransitionCoordinator {
public:
    static std::shared_ptr<TransitionCoordinator> create(Size targetSize, double duration);

    Size targetSize() const { return m_targetSize; }
    double transitionDuration() const { return m_duration; }
    bool isAnimated() const { return m_duration > 0; }

    // False when the coordinator has already run its animations.
    bool animateAlongsideTransition(std::function<void()> animation, std::function<void()> completion = {});

    // Run by whoever drives the change: the alongside animations (inside one block animation), then,
    // once it ended, the completions.
    void runAnimations();
    void complete();

private:
    TransitionCoordinator(Size targetSize, double duration)
        : m_targetSize(targetSize), m_duration(duration) {}
    Size m_targetSize;
    double m_duration;
    std::vector<std::function<void()>> m_animations;
    std::vector<std::function<void()>> m_completions;
    bool m_ran = false;
};

} // namespace ui
