#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace ui {

// An RGBA colour, each component from 0 to 1.
class Color {
public:
    constexpr Color() = default;
    constexpr Color(double red, double green, double blue, double alpha = 1.0)
        : m_red(red), m_green(green), m_blue(blue), m_alpha(alpha) {}
    static constexpr Color white(double white, double alpha) { return {white, white, white, alpha}; }

    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static constexpr Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static constexpr Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }

    double redComponent() const { return m_red; }
    double greenComponent() const { return m_green; }
    double blueComponent() const { return m_blue; }
    double alphaComponent() const { return m_alpha; }

    // The same colour with its alpha replaced (not multiplied).
    Color withAlphaComponent(double alpha) const { return {m_red, m_green, m_blue, alpha}; }

    // Components equal within 1/1000.
    bool operator==(const Color& other) const;

    // Storyboard and dump forms: a name ("white", "clear", ...), "#RRGGBB" or "#RRGGBBAA", an array
    // [r, g, b, a] of 0...1 values, or {"red", "green", "blue", "alpha"} with components 0...1 (or
    // 0...255 when "scale" is 255).
    static std::optional<Color> fromJson(const nlohmann::json& j);
    nlohmann::json toJson() const;
    std::string describe() const;

private:
    double m_red = 0;
    double m_green = 0;
    double m_blue = 0;
    double m_alpha = 0;
};

} // namespace ui
