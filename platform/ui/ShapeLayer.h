#pragma once

#include "platform/ui/BezierPath.h"
#include "platform/ui/Layer.h"

#include <optional>

namespace ui {

// A layer that shows a filled path. As a mask, the filled area is where the masked layer shows.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create();

    const BezierPath& path() const { return m_path; }
    void setPath(BezierPath path) { m_path = std::move(path); }
    FillRule fillRule() const { return m_fillRule; }
    void setFillRule(FillRule rule) { m_fillRule = rule; }
    // Opaque black unless set; none fills nothing.
    std::optional<Color> fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<Color> color) { m_fillColor = color; }

    // Whether the filled area covers the point (in the layer's coordinates).
    bool fills(Point point) const {
        return m_fillColor && m_fillColor->alphaComponent() > 0 && m_path.contains(point, m_fillRule);
    }

protected:
    ShapeLayer() = default;

private:
    BezierPath m_path;
    FillRule m_fillRule = FillRule::nonZero;
    std::optional<Color> m_fillColor = Color::black();
};

} // namespace ui
