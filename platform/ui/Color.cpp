/*
 * Reads colours from their storyboard JSON forms, writes them back as a four-number array and
 * formats them for dumps. Strings are tried as names before hex. The same named colours serve
 * describe, which compares them within a small tolerance.
 */
#include "platform/ui/Color.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace ui {

bool Color::operator==(const Color& o) const {
    // The tolerance is 0.001, so 0.667 equals lightGray's 2/3 (a difference of about 0.0003).
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-3; };
    return near(m_red, o.m_red) && near(m_green, o.m_green) && near(m_blue, o.m_blue) &&
           near(m_alpha, o.m_alpha);
}

static std::optional<Color> named(const std::string& name) {
    static const std::map<std::string, Color> names = {
        {"clear", Color::clear()}, {"black", Color::black()},         {"white", Color::white()},
        {"gray", Color::gray()},   {"lightGray", Color::lightGray()}, {"darkGray", Color::darkGray()},
        {"red", Color::red()},     {"green", Color::green()},         {"blue", Color::blue()},
    };
    auto it = names.find(name);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

static std::optional<Color> hex(const std::string& s) {
    // Only "#RRGGBB" or "#RRGGBBAA" is read; alpha defaults to 255.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
        return std::nullopt;
    unsigned components[4] = {0, 0, 0, 255};
    // Each pass reads the two digits after position i into components[i/2]. "#FF8000" gives 255,
    // 128 and 0, then stops at i=6 because 7 is not below the length, so alpha stays 255.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        unsigned value = 0;
        for (std::size_t k = 1; k <= 2; ++k) {
            char c = s[i + k];
            value *= 16;
            if (c >= '0' && c <= '9')
                value += unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value += unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value += unsigned(c - 'A' + 10);
            else
                return std::nullopt;
        }
        components[i / 2] = value;
    }
    return Color(components[0] / 255.0, components[1] / 255.0, components[2] / 255.0, components[3] / 255.0);
}

std::optional<Color> Color::fromJson(const nlohmann::json& j) {
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        // Names match case-sensitively, so "Red" falls through to hex and fails.
        if (auto c = named(s))
            return c;
        return hex(s);
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha defaults to 1 for three elements, and values are taken as given, not clamped.
        double c[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number())
                return std::nullopt;
            c[i] = j[i].get<double>();
        }
        return Color(c[0], c[1], c[2], c[3]);
    }
    if (j.is_object()) {
        auto number = [&](const char* key, double fallback) {
            return j.contains(key) && j[key].is_number() ? j[key].get<double>() : fallback;
        };
        // A non-positive scale is rejected before it can divide. "white" takes precedence over
        // red, green and blue. Alpha is never divided by scale, so
        // {"red":255,"green":0,"blue":0,"scale":255} is (1, 0, 0, 1).
        double scale = number("scale", 1.0);
        if (scale <= 0)
            return std::nullopt;
        if (j.contains("white") && j["white"].is_number())
            return Color::white(j["white"].get<double>() / scale, number("alpha", 1.0));
        for (const char* k : {"red", "green", "blue"})
            if (!j.contains(k) || !j[k].is_number())
                return std::nullopt;
        return Color(j["red"].get<double>() / scale, j["green"].get<double>() / scale,
                     j["blue"].get<double>() / scale, number("alpha", 1.0));
    }
    return std::nullopt;
}

nlohmann::json Color::toJson() const {
    // This is the array form, which fromJson reads back.
    return {m_red, m_green, m_blue, m_alpha};
}

std::string Color::describe() const {
    // The first name within tolerance wins; otherwise %.3g gives, for example, "rgba(1, 0.502, 0,
    // 1)".
    for (const char* n : {"clear", "black", "white", "gray", "lightGray", "darkGray", "red", "green", "blue"})
        if (auto c = named(n); c && *c == *this)
            return n;
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "rgba(%.3g, %.3g, %.3g, %.3g)", m_red, m_green, m_blue, m_alpha);
    return buffer;
}

} // namespace ui
