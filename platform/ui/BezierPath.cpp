#include "platform/ui/BezierPath.h"

#include <algorithm>
#include <cmath>

namespace ui {

void BezierPath::append(const BezierPath& other) {
    m_subPaths.insert(m_subPaths.end(), other.m_subPaths.begin(), other.m_subPaths.end());
}

Rect BezierPath::bounds() const {
    if (m_subPaths.empty())
        return {};
    double x0 = m_subPaths[0].rect.minX(), y0 = m_subPaths[0].rect.minY();
    double x1 = m_subPaths[0].rect.maxX(), y1 = m_subPaths[0].rect.maxY();
    for (const auto& s : m_subPaths) {
        x0 = std::min(x0, s.rect.minX());
        y0 = std::min(y0, s.rect.minY());
        x1 = std::max(x1, s.rect.maxX());
        y1 = std::max(y1, s.rect.maxY());
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

static bool inside(const BezierPath::SubPath& s, Point p) {
    const Rect& r = s.rect;
    if (!r.contains(p))
        return false;
    double radius = std::min({s.cornerRadius, r.width() / 2, r.height() / 2});
    if (radius <= 0)
        return true;
    // Outside the quarter circle of the corner the point lies in.
    double cx = std::clamp(p.x, r.minX() + radius, r.maxX() - radius);
    double cy = std::clamp(p.y, r.minY() + radius, r.maxY() - radius);
    return std::hypot(p.x - cx, p.y - cy) <= radius;
}

bool BezierPath::contains(Point point, FillRule rule) const {
    // Every sub-path winds the same way, so the winding number is the number of sub-paths around the point.
    int winding = 0;
    for (const auto& s : m_subPaths)
        if (inside(s, point))
            ++winding;
    return rule == FillRule::evenOdd ? winding % 2 == 1 : winding > 0;
}

} // namespace ui
