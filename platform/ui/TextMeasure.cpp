/*
 * Measures text with Pango on one shared context set to 72 dots per inch, so a Pango unit divided
 * by PANGO_SCALE is a point. makeLayout turns a text, a font and a box into a layout with its
 * font, wrapping and ellipsis set. size builds such a layout, reads its logical extents, rounds
 * them up to whole points and caches the answer per text, font and box. lineHeight is a size query
 * for a short sample string.
 */
#include "platform/ui/TextMeasure.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ui {

namespace {

// Built once on the first call and kept for the life of the program; the context keeps its own
// reference to the font map, so dropping ours here leaves the map alive.
PangoContext* sharedContext() {
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        g_object_unref(map);
        // No hinting and unrounded glyph positions: a text's extent in points is the same at every
        // scale the screen is drawn at.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(c, 72);
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return context;
}

PangoFontDescription* description(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, "DejaVu Sans");
    // The size is absolute, in Pango units, with anything below 1 point raised to 1; weights other
    // than bold and semibold become normal.
    pango_font_description_set_absolute_size(d, std::max(font.pointSize, 1.0) * PANGO_SCALE);
    pango_font_description_set_weight(d, font.weight == FontWeight::bold       ? PANGO_WEIGHT_BOLD
                                         : font.weight == FontWeight::semibold ? PANGO_WEIGHT_SEMIBOLD
                                                                               : PANGO_WEIGHT_NORMAL);
    return d;
}

} // namespace

PangoLayout* TextMeasure::makeLayout(const std::string& text, const Font& font, TextBox box) {
    // A negative maxLines counts as 0, which means no limit on lines.
    box.maxLines = std::max(box.maxLines, 0);
    PangoLayout* layout = pango_layout_new(sharedContext());
    PangoFontDescription* d = description(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    // Pango wants valid UTF-8; anything else is shown with replacement marks rather than refused.
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        pango_layout_set_text(layout, text.data(), int(text.size()));
    } else {
        gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
        pango_layout_set_text(layout, valid, -1);
        g_free(valid);
    }
    if (box.width >= 0) {
        pango_layout_set_width(layout, int(box.width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_ellipsize(layout, box.maxLines == 0 ? PANGO_ELLIPSIZE_NONE : PANGO_ELLIPSIZE_END);
        // A negative height gives Pango a line count, not a height: maxLines 3 sets -3, at most
        // three lines, the last one ellipsized.
        if (box.maxLines > 0)
            pango_layout_set_height(layout, -box.maxLines);
    } else if (box.maxLines == 1) {
        // Unbounded one-line text: newlines stay inside the one line instead of starting new
        // paragraphs.
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    }
    return layout;
}

Size TextMeasure::size(const std::string& text, const Font& font, TextBox box) {
    // Layout passes ask for the same few texts again and again.
    using Key = std::tuple<std::string, double, int, double, int>;
    static std::map<Key, Size> cache;
    Key key{text, font.pointSize, int(font.weight), box.width, box.maxLines};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    PangoLayout* layout = makeLayout(text, font, box);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    // Rounded up: a logical width of 52225 units is just over 51 points and measures 52.
    Size s{std::ceil(double(logical.width) / PANGO_SCALE), std::ceil(double(logical.height) / PANGO_SCALE)};
    // Past 4096 entries the whole cache is emptied rather than trimmed.
    if (cache.size() > 4096)
        cache.clear();
    cache.emplace(std::move(key), s);
    return s;
}

double TextMeasure::lineHeight(const Font& font) {
    return size("Ag", font).height;
}

} // namespace ui
