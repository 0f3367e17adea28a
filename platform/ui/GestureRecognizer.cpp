/*
 * Base gesture-recognizer behaviour shared by concrete recognizers: it collects the touches of a
 * sequence, reports their centroid, and moves between states. Every state change goes through
 * setState, which may ask the delegate before a gesture starts and then runs the registered
 * actions. reset returns the recognizer to possible with no touches, and setEnabled(false) cancels
 * a gesture in progress and then resets. The touch methods other than touchesBegan and
 * touchesCancelled do nothing here.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    // The flag is cleared before setState is called, so the cancelled state below still gets
    // through, because setState lets only cancelled pass while disabled.
    m_enabled = enabled;
    if (!enabled) {
        if (m_state == GestureRecognizerState::began || m_state == GestureRecognizerState::changed)
            setState(GestureRecognizerState::cancelled);
        reset();
    }
}

// Plain average of each touch's location, e.g. touches at (0, 0) and (10, 20) give (5, 10); with
// no touches the result is (0, 0).
Point GestureRecognizer::location(const View* inView) const {
    if (m_touches.empty())
        return {};
    Point sum{0, 0};
    for (const auto& t : m_touches) {
        Point p = t->location(inView);
        sum.x += p.x;
        sum.y += p.y;
    }
    return {sum.x / double(m_touches.size()), sum.y / double(m_touches.size())};
}

// Appends only touches not already present (compared with ==), so a touch that is reported twice
// is held once.
static void merge(Touches& into, const Touches& touches) {
    for (const auto& t : touches)
        if (std::find(into.begin(), into.end(), t) == into.end())
            into.push_back(t);
}

void GestureRecognizer::touchesBegan(const Touches& touches, const Event& event) {
    (void)event;
    merge(m_touches, touches);
    // High-water mark of simultaneous touches, kept until reset, even after some touches are
    // removed.
    m_maximumTouches = std::max(m_maximumTouches, m_touches.size());
}

void GestureRecognizer::touchesMoved(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
}

void GestureRecognizer::touchesEnded(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
}

void GestureRecognizer::touchesCancelled(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    // An active gesture becomes cancelled and an unstarted one fails; ended, failed and cancelled
    // recognizers are left as they are.
    if (m_state == GestureRecognizerState::began || m_state == GestureRecognizerState::changed)
        setState(GestureRecognizerState::cancelled);
    else if (m_state == GestureRecognizerState::possible)
        setState(GestureRecognizerState::failed);
}

void GestureRecognizer::reset() {
    m_state = GestureRecognizerState::possible;
    m_touches.clear();
    m_maximumTouches = 0;
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    // While disabled every change except cancelled is dropped, so a disabled recognizer can only
    // leave a gesture.
    if (!m_enabled && state != GestureRecognizerState::cancelled)
        return;
    bool leavingPossible = m_state == GestureRecognizerState::possible &&
                           (state == GestureRecognizerState::began || state == GestureRecognizerState::ended);
    if (leavingPossible) {
        // With no delegate the change goes ahead. A refusal sets failed directly, so no action
        // runs.
        if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
            m_state = GestureRecognizerState::failed;
            return;
        }
    }
    m_state = state;
    if (state == GestureRecognizerState::began || state == GestureRecognizerState::changed ||
        state == GestureRecognizerState::ended || state == GestureRecognizerState::cancelled) {
        // Holding a strong reference keeps the recognizer alive if an action drops the last
        // outside reference. This needs the recognizer to be owned by a shared_ptr. Copying the
        // actions lets an action add or remove targets without disturbing the loop.
        auto keep = shared_from_this();
        auto actions = m_actions;
        for (const auto& a : actions)
            a(*this);
    }
}

} // namespace ui
