#pragma once

#include "platform/ui/Animation.h"

namespace ui {

// From one value to another over the duration. A missing from-value starts at the layer's model value;
// a missing to-value ends at it (or at from + by).
class BasicAnimation : public Animation {
public:
    static std::shared_ptr<BasicAnimation> create(std::string keyPath = {});

    nlohmann::json fromValue;
    nlohmann::json toValue;
    nlohmann::json byValue;

    nlohmann::json valueAt(double fraction, const nlohmann::json& model) const override;

protected:
    BasicAnimation() = default;
};

} // namespace ui
