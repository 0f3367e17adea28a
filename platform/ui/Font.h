#pragma once

namespace ui {

enum class FontWeight { regular, semibold, bold };

// The system face at a size in points: what text views name to be measured and drawn.
struct Font {
    double pointSize = 17;
    FontWeight weight = FontWeight::regular;

    static Font systemFont(double size) { return {size, FontWeight::regular}; }
    static Font boldSystemFont(double size) { return {size, FontWeight::bold}; }
    bool operator==(const Font&) const = default;
};

} // namespace ui
