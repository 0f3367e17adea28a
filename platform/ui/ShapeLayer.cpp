/*
 * Factory functions that wrap new ShapeLayer and new GradientLayer in shared_ptr.
 */
#include "platform/ui/ShapeLayer.h"

#include "platform/ui/GradientLayer.h"

namespace ui {

std::shared_ptr<ShapeLayer> ShapeLayer::create() {
    return std::shared_ptr<ShapeLayer>(new ShapeLayer);
}

std::shared_ptr<GradientLayer> GradientLayer::create() {
    return std::shared_ptr<GradientLayer>(new GradientLayer);
}

} // namespace ui
