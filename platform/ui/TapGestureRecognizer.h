#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognized when the required number of fingers land and lift, the required number of times, without
// moving far.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<TapGestureRecognizer> create(Action action = {});

    int numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(int taps) { m_taps = taps; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = touches; }

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void reset() override;

protected:
    TapGestureRecognizer() = default;

private:
    int m_taps = 1;
    int m_touchesRequired = 1;
    int m_tapsSeen = 0;
    Point m_start;
};

} // namespace ui
