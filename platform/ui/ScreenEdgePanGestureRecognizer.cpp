/*
 * Recognizes a one-finger pan that starts within edgeWidth (20) points of the left or right edge
 * of its view. touchesBegan records the start and fails the gesture away from the edge or when
 * more than one touch was seen. touchesMoved updates the translation, moves from possible to began
 * once the finger has gone beginDistance (10) points inwards, and then reports changed on each
 * move. Lifting the finger ends a pan that started and fails one that never began; reset clears
 * the translation.
 */
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"

#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<ScreenEdgePanGestureRecognizer> ScreenEdgePanGestureRecognizer::create(Action action) {
    auto r = std::shared_ptr<ScreenEdgePanGestureRecognizer>(new ScreenEdgePanGestureRecognizer);
    if (action)
        r->addTarget(std::move(action));
    return r;
}

void ScreenEdgePanGestureRecognizer::touchesBegan(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    // The base class may already have moved the state on, in which case the start is not recorded.
    if (state() != GestureRecognizerState::possible)
        return;
    m_start = location(view().get());
    m_translation = {0, 0};
    auto v = view();
    // Only left and right are tested; any other m_edges leaves atEdge false and fails. On a
    // 375-wide view with right, x 360 qualifies because it is at least 355.
    bool atEdge = v && m_edges == RectEdge::left && m_start.x <= edgeWidth;
    if (v && m_edges == RectEdge::right)
        atEdge = m_start.x >= v->bounds().width() - edgeWidth;
    if (!atEdge || maximumTouchesSeen() > 1)
        setState(GestureRecognizerState::failed);
}

void ScreenEdgePanGestureRecognizer::touchesMoved(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    if (state() == GestureRecognizerState::failed || state() == GestureRecognizerState::cancelled)
        return;
    Point p = location(view().get());
    m_translation = {p.x - m_start.x, p.y - m_start.y};
    if (state() == GestureRecognizerState::possible) {
        // Inwards is +x for left and −x for right: a right-edge pan from x 370 to 358 gives a
        // translation of −12, inwards 12, and begins.
        double inwards = m_edges == RectEdge::right ? -m_translation.x : m_translation.x;
        if (inwards >= beginDistance)
            setState(GestureRecognizerState::began);
    } else {
        setState(GestureRecognizerState::changed);
    }
}

void ScreenEdgePanGestureRecognizer::touchesEnded(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    if (state() == GestureRecognizerState::began || state() == GestureRecognizerState::changed)
        setState(GestureRecognizerState::ended);
    else if (state() == GestureRecognizerState::possible)
        setState(GestureRecognizerState::failed);
}

void ScreenEdgePanGestureRecognizer::touchesCancelled(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesCancelled(touches, event);
}

void ScreenEdgePanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    m_translation = {0, 0};
}

} // namespace ui
