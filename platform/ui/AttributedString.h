#pragma once

#include "platform/ui/Color.h"

#include <optional>
#include <string>

namespace ui {

// A text with attributes; the attributes the platform's text views read.
struct AttributedString {
    std::string string;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<double> fontSize;

    bool operator==(const AttributedString&) const = default;
};

} // namespace ui
