#pragma once

#include "platform/ui/Geometry.h"

#include <vector>

namespace ui {

enum class FillRule { nonZero, evenOdd };

// A path made of closed sub-paths: rectangles and rounded rectangles, kept as they were given so that
// tests can read them back, and able to say whether it covers a point under a fill rule.
class BezierPath {
public:
    struct SubPath {
        Rect rect;
        double cornerRadius = 0;
        bool operator==(const SubPath&) const = default;
    };

    BezierPath() = default;
    static BezierPath rect(const Rect& rect) { return BezierPath({{rect, 0}}); }
    static BezierPath roundedRect(const Rect& rect, double cornerRadius) {
        return BezierPath({{rect, cornerRadius}});
    }

    void append(const BezierPath& other);
    const std::vector<SubPath>& subPaths() const { return m_subPaths; }
    bool isEmpty() const { return m_subPaths.empty(); }
    Rect bounds() const;
    bool contains(Point point, FillRule rule = FillRule::nonZero) const;

    bool operator==(const BezierPath&) const = default;

private:
    explicit BezierPath(std::vector<SubPath> subPaths) : m_subPaths(std::move(subPaths)) {}
    std::vector<SubPath> m_subPaths;
};

} // namespace ui
