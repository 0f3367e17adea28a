#pragma once

#include "platform/ui/Layer.h"

#include <optional>
#include <vector>

namespace ui {

// A layer filled with a linear gradient from startPoint to endPoint (unit coordinates of the layer:
// top centre to bottom centre unless set), the colours spread evenly unless locations are given.
class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> create();

    const std::vector<Color>& colors() const { return m_colors; }
    void setColors(std::vector<Color> colors) { m_colors = std::move(colors); }
    const std::optional<std::vector<double>>& locations() const { return m_locations; }
    void setLocations(std::optional<std::vector<double>> locations) { m_locations = std::move(locations); }
    Point startPoint() const { return m_start; }
    void setStartPoint(Point p) { m_start = p; }
    Point endPoint() const { return m_end; }
    void setEndPoint(Point p) { m_end = p; }

protected:
    GradientLayer() = default;

private:
    std::vector<Color> m_colors;
    std::optional<std::vector<double>> m_locations;
    Point m_start{0.5, 0};
    Point m_end{0.5, 1};
};

} // namespace ui
