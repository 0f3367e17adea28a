/*
 * Recognizes taps by failing at the first sign of anything else: more fingers than required, a
 * move of more than 10 points from where the touch began, or a lift with the wrong finger count.
 * Each lift with the right count is one tap, and the last required tap ends the gesture. reset
 * keeps the count between the taps of a multi-tap gesture.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace ui {

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action) {
    auto r = std::shared_ptr<TapGestureRecognizer>(new TapGestureRecognizer);
    if (action)
        r->addTarget(std::move(action));
    return r;
}

void TapGestureRecognizer::touchesBegan(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != GestureRecognizerState::possible)
        return;
    // Too many fingers fail the gesture at once; too few are judged only when they lift.
    if (maximumTouchesSeen() > std::size_t(m_touchesRequired)) {
        setState(GestureRecognizerState::failed);
        return;
    }
    m_start = location(nullptr);
}

void TapGestureRecognizer::touchesMoved(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    if (state() != GestureRecognizerState::possible)
        return;
    Point p = location(nullptr);
    if (std::hypot(p.x - m_start.x, p.y - m_start.y) > 10)
        setState(GestureRecognizerState::failed);
}

void TapGestureRecognizer::touchesEnded(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    if (state() != GestureRecognizerState::possible)
        return;
    if (maximumTouchesSeen() != std::size_t(m_touchesRequired)) {
        setState(GestureRecognizerState::failed);
        return;
    }
    // For a double tap, the first lift makes m_tapsSeen 1 and returns with the state still
    // possible; the second makes it 2 and ends the gesture.
    if (++m_tapsSeen < m_taps)
        return;
    setState(GestureRecognizerState::ended);
}

void TapGestureRecognizer::reset() {
    // Taps of a multi-tap gesture count across sequences until it is recognized or fails.
    bool keepCounting = state() == GestureRecognizerState::possible && m_tapsSeen > 0 && m_tapsSeen < m_taps;
    GestureRecognizer::reset();
    if (!keepCounting)
        m_tapsSeen = 0;
}

} // namespace ui
