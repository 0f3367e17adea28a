#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace js {

// The style properties a node may set; absent ones take the defaults of the platform's views.
struct RenderStyle {
    std::optional<ui::Color> backgroundColor;
    std::optional<ui::Color> color;
    std::optional<double> fontSize;
    std::optional<ui::FontWeight> fontWeight;
    std::optional<ui::TextAlignment> textAlign;
    double padding = 0;
    double margin = 0;
    std::optional<double> height;
    bool flex = false;

    // "backgroundColor #1E3E4F, padding 12", or "none".
    std::string describe() const;
};

struct RenderNode {
    enum class Kind : std::uint8_t { view, text, safeArea, plainText };
    Kind kind = Kind::view;
    std::int32_t parent = -1; // an earlier node's index; -1 at the top
    std::optional<std::string> testID;
    std::string text;          // a Text's (or a plain text's) text
    std::uint64_t handler = 0; // the script's onPress handler id; 0: none
    RenderStyle style;

    // "View", "Text", "SafeAreaView" (a plain text child is a "Text").
    const char* typeName() const;
};

// What an application renders, as it crosses from the script thread to the main thread: the nodes in
// the order of a walk from the top, each parent before its children.
class RenderTree {
public:
    // The flat list the script side makes (the JSON text of a list of scalars): per node its kind
    // (0 View, 1 Text, 2 SafeAreaView, 3 plain text), parent index, testID or null, text or null, handler
    // id, the count N of style entries, then N key/value pairs. Absent, with `error` set, when the text
    // is not such a list. A style value that cannot be used is left out, with a line in `warnings`.
    static std::optional<RenderTree> parse(std::string_view flat, std::string* error = nullptr,
                                           std::vector<std::string>* warnings = nullptr);

    // A colour as scripts write it: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb(r, g, b)",
    // "rgba(r, g, b, a)" (components 0...255, alpha 0...1), "transparent" or a name such as "white".
    static std::optional<ui::Color> parseColor(std::string_view text);

    std::vector<RenderNode> nodes;
    // The script context the handlers belong to; a press for another one is dropped.
    std::uint64_t generation = 0;
    // Which of the script's renders this is; once it is shown, the handlers of earlier ones go.
    std::uint64_t serial = 0;
};

} // namespace js
