/*
 * Converts rectangles, points and sizes to and from JSON, accepting either a plain array of
 * numbers or an object with named keys. It also formats them as parenthesised lists with short
 * numbers.
 */
#include "platform/ui/Geometry.h"

#include <cmath>
#include <cstdio>

namespace ui {

nlohmann::json toJson(const Rect& r) {
    // The order is x, y, width, height, the same order rectFromJson reads.
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}
nlohmann::json toJson(const Point& p) {
    return {p.x, p.y};
}
nlohmann::json toJson(const Size& s) {
    return {s.width, s.height};
}

// True only for an array of exactly count numbers.
static bool numbers(const nlohmann::json& j, std::size_t count) {
    if (!j.is_array() || j.size() != count)
        return false;
    for (const auto& v : j)
        if (!v.is_number())
            return false;
    return true;
}

std::optional<Rect> rectFromJson(const nlohmann::json& j) {
    // The array form is tried first. Objects need every key to be numeric, and extra keys are
    // ignored.
    if (numbers(j, 4))
        return Rect(j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>());
    if (j.is_object() && j.contains("x") && j.contains("y") && j.contains("width") && j.contains("height") &&
        j["x"].is_number() && j["y"].is_number() && j["width"].is_number() && j["height"].is_number())
        return Rect(j["x"].get<double>(), j["y"].get<double>(), j["width"].get<double>(),
                    j["height"].get<double>());
    return std::nullopt;
}

std::optional<Point> pointFromJson(const nlohmann::json& j) {
    if (numbers(j, 2))
        return Point{j[0].get<double>(), j[1].get<double>()};
    if (j.is_object() && j.contains("x") && j.contains("y") && j["x"].is_number() && j["y"].is_number())
        return Point{j["x"].get<double>(), j["y"].get<double>()};
    return std::nullopt;
}

std::optional<Size> sizeFromJson(const nlohmann::json& j) {
    if (numbers(j, 2))
        return Size{j[0].get<double>(), j[1].get<double>()};
    if (j.is_object() && j.contains("width") && j.contains("height") && j["width"].is_number() &&
        j["height"].is_number())
        return Size{j["width"].get<double>(), j["height"].get<double>()};
    return std::nullopt;
}

static std::string number(double v) {
    // Tiny values are cleared so that -0.001 prints "0", not "-0".
    if (std::abs(v) < 0.005)
        v = 0;
    char buffer[64];
    // A value within 0.005 of a whole number prints as an integer, so 2.999 gives "3". Otherwise
    // it gets two decimals, so 2.5 becomes "2.50".
    if (std::abs(v - std::round(v)) < 0.005)
        std::snprintf(buffer, sizeof buffer, "%.0f", std::round(v));
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string s = buffer;
    // Trailing zeros are trimmed only after a point, turning "2.50" into "2.5" but leaving "20"
    // intact.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
    }
    return s;
}

std::string describe(const Rect& r) {
    // For example, origin (0, 20.5) with size (320, 0.001) reads "(0, 20.5, 320, 0)".
    return "(" + number(r.origin.x) + ", " + number(r.origin.y) + ", " + number(r.size.width) + ", " +
           number(r.size.height) + ")";
}
std::string describe(const Point& p) {
    return "(" + number(p.x) + ", " + number(p.y) + ")";
}
std::string describe(const Size& s) {
    return "(" + number(s.width) + ", " + number(s.height) + ")";
}

} // namespace ui
