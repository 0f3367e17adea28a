#pragma once

#include "platform/ui/Animation.h"

#include <vector>

namespace ui {

enum class CalculationMode { linear, discrete, paced, cubic, cubicPaced };

// Through a list of values at relative key times (0...1). Without key times the values are spread
// evenly. Cubic mode passes through every value on a Catmull-Rom spline.
class KeyframeAnimation : public Animation {
public:
    static std::shared_ptr<KeyframeAnimation> create(std::string keyPath = {});

    std::vector<nlohmann::json> values;
    std::vector<double> keyTimes;
    CalculationMode calculationMode = CalculationMode::linear;

    nlohmann::json valueAt(double fraction, const nlohmann::json& model) const override;

protected:
    KeyframeAnimation() = default;
};

} // namespace ui
