#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>

namespace ui {

// Points, sizes and rectangles in points, y growing downwards, as every view and layer uses them.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double midX() const { return origin.x + size.width / 2; }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // Minimum edges inclusive, maximum edges exclusive.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& o) const {
        return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
    }
    // Each edge moved inwards by its inset; the result may have a negative width or height.
    Rect inset(const EdgeInsets& e) const {
        return {origin.x + e.left, origin.y + e.top, size.width - (e.left + e.right),
                size.height - (e.top + e.bottom)};
    }
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }

    bool operator==(const Rect&) const = default;
};

// The form rectangles take in notification user info and storyboards: [x, y, width, height].
nlohmann::json toJson(const Rect& r);
nlohmann::json toJson(const Point& p);
nlohmann::json toJson(const Size& s);
std::optional<Rect> rectFromJson(const nlohmann::json& j);
std::optional<Point> pointFromJson(const nlohmann::json& j);
std::optional<Size> sizeFromJson(const nlohmann::json& j);

// "(x, y, w, h)" with at most two decimals, for the screen dump and test messages.
std::string describe(const Rect& r);
std::string describe(const Point& p);
std::string describe(const Size& s);

} // namespace ui
