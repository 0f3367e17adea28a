/*
 * Recognizes a long press as a state machine driven by the touch callbacks and one main-run-loop
 * timer. touchesBegan fails on too many fingers and, once exactly the required count is down,
 * records the start point and arms the timer, which turns possible into began if touches are still
 * down. Moving past the allowable distance before that fails it; after it, moves report changed.
 * Lifting ends a begun press or fails a pending one, and each of these exits cancels the timer.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

namespace ui {

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::create(Action action) {
    auto r = std::shared_ptr<LongPressGestureRecognizer>(new LongPressGestureRecognizer);
    if (action)
        r->addTarget(std::move(action));
    return r;
}

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    cancelTimer();
}

void LongPressGestureRecognizer::cancelTimer() {
    if (m_timer) {
        fnd::RunLoop::main()->cancel(m_timer);
        m_timer = 0;
    }
}

void LongPressGestureRecognizer::touchesBegan(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    // The base class may already have moved the state on; only a still-possible press is handled.
    if (state() != GestureRecognizerState::possible)
        return;
    if (maximumTouchesSeen() > std::size_t(m_touchesRequired)) {
        cancelTimer();
        setState(GestureRecognizerState::failed);
        return;
    }
    if (maximumTouchesSeen() < std::size_t(m_touchesRequired))
        return;
    m_start = location(nullptr);
    // Any earlier timer is cancelled, so at most one is pending.
    cancelTimer();
    std::weak_ptr<LongPressGestureRecognizer> weak =
        std::static_pointer_cast<LongPressGestureRecognizer>(shared_from_this());
    m_timer = fnd::RunLoop::main()->postAfter(fnd::seconds(m_minimumPressDuration), [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_timer = 0;
        // The press begins only if it is still possible and fingers are still down when the
        // duration elapses.
        if (self->state() == GestureRecognizerState::possible && self->numberOfTouches() > 0)
            self->setState(GestureRecognizerState::began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    Point p = location(nullptr);
    // Distance from the start point: a move from (0, 0) to (6, 8) is 10, which the default
    // allowance of 10 still permits.
    double moved = std::hypot(p.x - m_start.x, p.y - m_start.y);
    if (state() == GestureRecognizerState::possible) {
        if (moved > m_allowableMovement) {
            cancelTimer();
            setState(GestureRecognizerState::failed);
        }
    } else if (state() == GestureRecognizerState::began || state() == GestureRecognizerState::changed) {
        setState(GestureRecognizerState::changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    // Lifting always disarms the timer, so a lift before the duration can never begin the press.
    cancelTimer();
    if (state() == GestureRecognizerState::began || state() == GestureRecognizerState::changed)
        setState(GestureRecognizerState::ended);
    else if (state() == GestureRecognizerState::possible)
        setState(GestureRecognizerState::failed);
}

void LongPressGestureRecognizer::touchesCancelled(const Touches& touches, const Event& event) {
    cancelTimer();
    GestureRecognizer::touchesCancelled(touches, event);
}

void LongPressGestureRecognizer::reset() {
    cancelTimer();
    GestureRecognizer::reset();
}

} // namespace ui
