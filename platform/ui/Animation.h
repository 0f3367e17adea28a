#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/Object.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace ui {

// What an animation shows outside its active time: before it begins (backwards) and after it ends
// (forwards).
enum class FillMode { removed, forwards, backwards, both };

// A cubic Bézier pacing curve from (0, 0) to (1, 1).
class TimingFunction {
public:
    enum class Name { linear, easeIn, easeOut, easeInEaseOut, defaultCurve };
    static TimingFunction named(Name name);
    TimingFunction(double c1x, double c1y, double c2x, double c2y)
        : m_c1x(c1x), m_c1y(c1y), m_c2x(c2x), m_c2y(c2y) {}

    // The paced progress for a time fraction in [0, 1].
    double evaluate(double fraction) const;

private:
    double m_c1x, m_c1y, m_c2x, m_c2y;
};

// An animation of one key path of a layer, on the clock. A layer shows the animation's value over its
// model value while the animation is active; what it shows afterwards depends on the fill mode and on
// whether the animation is removed on completion.
class Animation : public Object {
public:
    std::string keyPath;
    double duration = 0;  // seconds; 0 means the platform's 0.25
    double beginTime = 0; // seconds after the animation is added to a layer
    FillMode fillMode = FillMode::removed;
    bool isRemovedOnCompletion = true;
    TimingFunction timingFunction = TimingFunction::named(TimingFunction::Name::linear);
    float repeatCount = 0;

    // Told when the animation starts and when it stops: finished false when it was removed or replaced
    // before its end.
    std::function<void()> onStart;
    std::function<void(bool finished)> onStop;

    double effectiveDuration() const { return duration > 0 ? duration : 0.25; }

    // The value shown at `fraction` (0...1 of the active time, already paced), given the model value.
    virtual nlohmann::json valueAt(double fraction, const nlohmann::json& model) const = 0;

protected:
    Animation() = default;
};

// Interpolation of animatable values: numbers, and arrays of numbers (rectangles, points, colours)
// element by element. Other values switch at the end.
nlohmann::json interpolate(const nlohmann::json& from, const nlohmann::json& to, double fraction);

} // namespace ui
