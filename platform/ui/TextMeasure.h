#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <string>

typedef struct _PangoLayout PangoLayout;

namespace ui {

// How text is laid in a box: `width` < 0 lays it on one unbounded line; otherwise lines wrap at the
// width (`maxLines` 0: as many as needed) and the last one shown ends in an ellipsis.
struct TextBox {
    double width = -1;
    int maxLines = 1;
};

// Text metrics from Pango, on the face the screen draws with (DejaVu Sans), without hinting, so that
// a text has the same size in points at every scale: what a label measures is what the screen shows.
// Main thread (the layouts share one Pango context).
class TextMeasure {
public:
    // The size of the text's lines, in whole points (rounded up).
    static Size size(const std::string& text, const Font& font, TextBox box = {});
    // The height of one line of the font, in whole points.
    static double lineHeight(const Font& font);

    // A Pango layout of the text, in points, the way size() measures it; the caller unrefs it.
    static PangoLayout* makeLayout(const std::string& text, const Font& font, TextBox box = {});
};

} // namespace ui
