#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Begins when the required number of fingers have stayed down for the minimum press duration (on the
// clock), changes while they move, and ends when they lift. Lifting early fails it.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double defaultMinimumPressDuration = 0.5;

    static std::shared_ptr<LongPressGestureRecognizer> create(Action action = {});
    ~LongPressGestureRecognizer() override;

    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = touches; }
    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double points) { m_allowableMovement = points; }

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;
    void reset() override;

protected:
    LongPressGestureRecognizer() = default;

private:
    void cancelTimer();
    int m_touchesRequired = 1;
    double m_minimumPressDuration = defaultMinimumPressDuration;
    double m_allowableMovement = 10;
    fnd::RunLoop::TimerId m_timer = 0;
    Point m_start;
};

} // namespace ui
