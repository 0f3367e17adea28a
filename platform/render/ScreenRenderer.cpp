/*
 * Renders the app's windows, keyboard and status bar, or a single view, into a cairo-backed Bitmap
 * using points scaled to pixels. Painter walks a layer tree recursively: for each layer it moves
 * to its presentation frame, sets up a clip or group for a mask and opacity, then paints the
 * background, the layer kind's own content, the view's content, sublayers and subviews, and
 * finally the border. The view content is chosen by dynamic_cast and drawn by the free helpers,
 * which use Pango for text and ImageCache for image surfaces. Painter remembers the button whose
 * subviews are being drawn, so that the button's title label takes the button's state colour.
 */
#include "platform/render/ScreenRenderer.h"

#include "platform/capture/CaptureVideoPreviewLayer.h"
#include "platform/render/ImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItemView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Window.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ui {

namespace {

// Fallback colours for when a view leaves its own colour unset.
constexpr Color systemBlue{0, 0.48, 1, 1};
constexpr Color systemGreen{0.2, 0.78, 0.35, 1};
constexpr Color separatorGray{0.78, 0.78, 0.8, 1};
constexpr Color placeholderGray{0.7, 0.7, 0.73, 1};
// Used both as the status bar's text box height and to decide when a navigation bar's background
// extends up behind the status bar.
constexpr double statusBarHeight = 20;

// `alpha` multiplies the colour's own alpha, so a colour at alpha 0.5 drawn with alpha 0.5 paints
// at 0.25.
void setColor(cairo_t* cr, const Color& c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.redComponent(), c.greenComponent(), c.blueComponent(),
                          c.alphaComponent() * alpha);
}

void roundedRect(cairo_t* cr, const Rect& r, double radius) {
    // The radius is clamped to half the shorter side so the corner arcs never overlap. A 100x20
    // rect asked for radius 15 gets 10, which makes a pill.
    radius = std::min({radius, std::abs(r.width()) / 2, std::abs(r.height()) / 2});
    // A zero radius, and any zero-sized rect, falls back to a plain rectangle.
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.width(), r.height());
        return;
    }
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // A new sub-path keeps the first arc from being joined by a line to any current point. This
    // lets several rounded rects share one path, as drawShape and clipTo need.
    cairo_new_sub_path(cr);
    // The corners go top-right, bottom-right, bottom-left, top-left in cairo's y-down space. Each
    // cairo_arc joins the end of the previous arc with a straight segment, and those segments are
    // the rect's edges.
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Reads the animated value. A colour that is absent, unparsable or fully transparent yields
// nullopt, so callers skip the fill entirely, and clipTo treats such a background as none.
std::optional<Color> presentedColor(const Layer& layer, const std::string& keyPath) {
    auto c = Color::fromJson(layer.presentationValue(keyPath));
    if (!c || c->alphaComponent() <= 0)
        return std::nullopt;
    return c;
}

// Returns the fallback whenever the presented value is missing or is not a JSON number.
double presentedNumber(const Layer& layer, const std::string& keyPath, double fallback) {
    auto v = layer.presentationValue(keyPath);
    return v.is_number() ? v.get<double>() : fallback;
}

// The tint a view inherits from the nearest view that sets one.
Color tintOf(const View& view) {
    // Walks up the superview chain and returns the first explicit tint. If no ancestor sets one,
    // the result is systemBlue.
    for (const View* v = &view; v;) {
        if (auto t = v->tintColor())
            return *t;
        auto parent = v->superview();
        v = parent.get();
    }
    return systemBlue;
}

// Matches class names by suffix; an empty tail matches any string.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Any alignment other than center or right maps to left.
PangoAlignment pangoAlignment(TextAlignment a) {
    switch (a) {
    case TextAlignment::center:
        return PANGO_ALIGN_CENTER;
    case TextAlignment::right:
        return PANGO_ALIGN_RIGHT;
    default:
        return PANGO_ALIGN_LEFT;
    }
}

// Text laid in the box as TextMeasure measures it, centred vertically as the phone's text views do.
void drawText(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& box,
              TextAlignment alignment, int lines) {
    // Nothing is drawn for empty text, a box without width, or a fully transparent colour.
    if (text.empty() || box.width() <= 0 || color.alphaComponent() <= 0)
        return;
    // The layout is wrapped to the box's width and limited to `lines` lines by TextMeasure, so
    // drawn text matches measured text.
    PangoLayout* layout = TextMeasure::makeLayout(text, font, {box.width(), lines});
    if (lines == 0) {
        // As many lines as fit the box.
        pango_layout_set_height(layout, int(std::max(box.height(), 1.0) * PANGO_SCALE));
        // Clamping the height to at least one point keeps the value positive, so Pango reads it as
        // a height in Pango units rather than as a negative line count. The last line that fits is
        // then ellipsized.
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    pango_layout_set_alignment(layout, pangoAlignment(alignment));
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    // Logical extents are in Pango units and are divided by PANGO_SCALE to get points.
    const double height = double(logical.height) / PANGO_SCALE;
    setColor(cr, color);
    // pango_cairo_show_layout places the layout's top-left at the current point, which centres the
    // text vertically. A 20-point-high text in a 44-point box starts 12 points down; text taller
    // than the box gets a negative offset and overflows equally above and below.
    cairo_move_to(cr, box.origin.x, box.origin.y + (box.height() - height) / 2);
    pango_cairo_show_layout(cr, layout);
    // The layout is created here and released here.
    g_object_unref(layout);
}

// The rectangle an image of `size` takes in `box` under a content mode.
Rect fit(Size size, const Rect& box, ContentMode mode) {
    // An image without a positive size returns the box unchanged, which avoids dividing by zero.
    if (size.width <= 0 || size.height <= 0)
        return box;
    // For a 200x100 image in a 100x100 box, sx is 0.5 and sy is 1. Aspect fit uses 0.5 and gives
    // 100x50 at y 25; aspect fill uses 1 and gives 200x100 at x −50, overflowing the box unless
    // the caller clips.
    double sx = box.width() / size.width, sy = box.height() / size.height;
    switch (mode) {
    case ContentMode::scaleToFill:
        return box;
    case ContentMode::scaleAspectFit:
        sx = sy = std::min(sx, sy);
        break;
    case ContentMode::scaleAspectFill:
        sx = sy = std::max(sx, sy);
        break;
    case ContentMode::center:
        sx = sy = 1;
        break;
    }
    const double w = size.width * sx, h = size.height * sy;
    // Every mode except scaleToFill centres the scaled size on the box's middle.
    return {box.midX() - w / 2, box.midY() - h / 2, w, h};
}

void drawSurface(cairo_t* cr, cairo_surface_t* surface, const Rect& dest, const std::optional<Color>& tint) {
    // These are the surface's pixel dimensions, not points.
    const int pw = cairo_image_surface_get_width(surface), ph = cairo_image_surface_get_height(surface);
    if (pw <= 0 || ph <= 0 || dest.width() <= 0 || dest.height() <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, dest.origin.x, dest.origin.y);
    // Maps the whole pixel surface onto `dest`, so the drawn size in points follows `dest`
    // whatever the image's pixel density.
    cairo_scale(cr, dest.width() / pw, dest.height() / ph);
    if (tint) {
        // A template image: only its shape counts, filled with the tint.
        setColor(cr, *tint);
        // Only the surface's alpha channel is used, as coverage for the tint colour.
        cairo_mask_surface(cr, surface, 0, 0);
    } else {
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        // Edge pixels repeat outwards, so that a scaled image's edges do not fade into nothing.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        // The fill is limited to the surface's own extent in the scaled space, so the padded edges
        // do not spread beyond `dest`.
        cairo_rectangle(cr, 0, 0, pw, ph);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Uses the image's declared point size when it has one; otherwise one point per pixel.
Size pointSize(const Image& image, cairo_surface_t* surface) {
    if (image.size().width > 0 && image.size().height > 0)
        return image.size();
    return {double(cairo_image_surface_get_width(surface)), double(cairo_image_surface_get_height(surface))};
}

void drawImage(cairo_t* cr, const Image& image, const Rect& box, ContentMode mode,
               const std::optional<Color>& tint) {
    // Surfaces come from the shared cache keyed by path and are not destroyed here. If no surface
    // is returned, nothing is drawn.
    cairo_surface_t* surface = ImageCache::shared().surface(image.path());
    if (!surface)
        return;
    drawSurface(cr, surface, fit(pointSize(image, surface), box, mode), tint);
}

// The camera's picture as a surface; the last one is kept, since a screen shows the same picture
// for as long as it is held up.
cairo_surface_t* pictureSurface(const av::Picture& picture) {
    // This state is shared by every call. The cached surface is reused only if the size and the
    // whole luminance buffer match the last picture; otherwise the old surface is destroyed and
    // rebuilt.
    static std::vector<std::uint8_t> shown;
    static int shownWidth = 0, shownHeight = 0;
    static cairo_surface_t* surface = nullptr;
    if (surface && picture.width() == shownWidth && picture.height() == shownHeight &&
        picture.luminance() == shown)
        return surface;
    if (surface)
        cairo_surface_destroy(surface);
    shown = picture.luminance();
    shownWidth = picture.width();
    shownHeight = picture.height();
    // RGB24 keeps each pixel in a native-endian 32-bit word with an unused top byte. The stride
    // can exceed width × 4, so rows are addressed through the stride.
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, shownWidth, shownHeight);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < shownHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        // The luminance buffer holds one byte per pixel, with rows packed `shownWidth` bytes
        // apart.
        const std::uint8_t* src = shown.data() + std::size_t(y) * std::size_t(shownWidth);
        // Multiplying by 0x010101 copies the byte into red, green and blue, so 0x80 becomes the
        // grey 0x808080. The top byte is set but ignored by RGB24.
        for (int x = 0; x < shownWidth; ++x)
            row[x] = 0xff000000u | (std::uint32_t(src[x]) * 0x010101u);
    }
    // Cairo must be told that pixel data changed behind its back before the surface is used as a
    // source.
    cairo_surface_mark_dirty(surface);
    return surface;
}

void drawPreview(cairo_t* cr, const av::CaptureVideoPreviewLayer& layer, const Rect& bounds) {
    auto picture = layer.currentPicture();
    // With no picture, or an empty one, nothing is drawn, leaving the layer's background visible.
    if (!picture || picture->width() <= 0 || picture->height() <= 0)
        return;
    // resize maps to scaleToFill and resizeAspect to scaleAspectFit; any other gravity maps to
    // scaleAspectFill.
    ContentMode mode = layer.videoGravity() == av::LayerVideoGravity::resize ? ContentMode::scaleToFill
                       : layer.videoGravity() == av::LayerVideoGravity::resizeAspect
                           ? ContentMode::scaleAspectFit
                           : ContentMode::scaleAspectFill;
    cairo_save(cr);
    // The clip keeps an aspect-filled picture from spilling outside the layer's bounds.
    cairo_rectangle(cr, 0, 0, bounds.width(), bounds.height());
    cairo_clip(cr);
    drawSurface(cr, pictureSurface(*picture),
                fit({double(picture->width()), double(picture->height())}, {{0, 0}, bounds.size}, mode),
                std::nullopt);
    cairo_restore(cr);
}

void drawGradient(cairo_t* cr, const GradientLayer& layer, const Rect& bounds) {
    const auto& colors = layer.colors();
    if (colors.empty())
        return;
    const double w = bounds.width(), h = bounds.height();
    // Start and end points are unit coordinates scaled to the bounds. (0.5, 0)→(0.5, 1) on a
    // 100x40 layer runs vertically from (50, 0) to (50, 40).
    cairo_pattern_t* pattern = cairo_pattern_create_linear(layer.startPoint().x * w, layer.startPoint().y * h,
                                                           layer.endPoint().x * w, layer.endPoint().y * h);
    const auto& locations = layer.locations();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // An explicit location is used when one exists for this index; otherwise stops are spread
        // evenly, so three colours sit at 0, 0.5 and 1. A single colour goes at 0, which avoids
        // dividing by zero.
        double at = locations && i < locations->size() ? (*locations)[i]
                    : colors.size() == 1               ? 0
                                                       : double(i) / double(colors.size() - 1);
        const auto& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, at, c.redComponent(), c.greenComponent(),
                                          c.blueComponent(), c.alphaComponent());
    }
    cairo_set_source(cr, pattern);
    // cairo_paint covers the whole clip; drawContents has already clipped it to the layer's
    // rounded box.
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
}

void drawShape(cairo_t* cr, const ShapeLayer& layer) {
    // With no fill colour or an empty path, the shape draws nothing here.
    if (!layer.fillColor() || layer.path().isEmpty())
        return;
    cairo_new_path(cr);
    // All sub-rects go into one path so the fill rule decides overlaps. Under even-odd, a rect
    // inside another leaves a hole, giving a ring.
    for (const auto& sub : layer.path().subPaths())
        roundedRect(cr, sub.rect, sub.cornerRadius);
    cairo_set_fill_rule(cr, layer.fillRule() == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                  : CAIRO_FILL_RULE_WINDING);
    setColor(cr, *layer.fillColor());
    cairo_fill(cr);
    // The fill rule is not covered by a save/restore here, so it is put back to cairo's default
    // for later fills.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void drawLabel(cairo_t* cr, const Label& label, const Rect& bounds, std::optional<Color> override) {
    const auto& attributed = label.attributedText();
    // Only the plain text is drawn; the attributed text contributes at most its foreground colour.
    if (!label.text())
        return;
    const Font font = label.font();
    Color color = override.value_or(label.textColor());
    // An override, which is a button's title colour, wins over both the label's text colour and an
    // attributed colour.
    if (attributed && attributed->foregroundColor && !override)
        color = *attributed->foregroundColor;
    // The label draws from its own origin because the context is already in the layer's
    // coordinates.
    drawText(cr, *label.text(), font, color, {{0, 0}, bounds.size}, label.textAlignment(),
             label.numberOfLines());
}

Color buttonTitleColor(const Button& button) {
    // A disabled button uses its disabled title colour, or the fixed fallback if it has none.
    if (!button.isEnabled())
        return button.titleColor(ControlState::disabled).value_or(Color::white(0.6, 1));
    Color c = button.titleColor(button.state()).value_or(tintOf(button));
    // Highlighted without its own highlighted colour, the title fades to 30 % of its alpha, so an
    // opaque blue becomes alpha 0.3.
    if (button.isHighlighted() && !button.titleColor(ControlState::highlighted))
        c = c.withAlphaComponent(c.alphaComponent() * 0.3);
    return c;
}

void drawButton(cairo_t* cr, const Button& button, const Rect& bounds) {
    const Rect box{{0, 0}, bounds.size};
    // The state's background image is stretched over the whole button beneath the image and title.
    if (auto background = button.backgroundImage(button.state()); background && !background->isEmpty())
        drawImage(cr, *background, box, ContentMode::scaleToFill, std::nullopt);
    auto image = button.currentImage();
    // An image that the cache cannot load is treated as absent, so it takes no space and adds no
    // gap.
    cairo_surface_t* surface =
        image && !image->isEmpty() ? ImageCache::shared().surface(image->path()) : nullptr;
    // The title label, once made, is a subview and draws itself.
    std::optional<std::string> title = button.titleLabelIfLoaded() ? std::nullopt : button.currentTitle();
    const Font font = Font::systemFont(Button::defaultTitleFontSize);
    Size titleSize = title ? TextMeasure::size(*title, font) : Size{};
    Size imageSize = surface ? pointSize(*image, surface) : Size{};
    // The image is scaled down to fit, never up. A 60x60 image in a 44x30 button gets s = min(1,
    // 0.73, 0.5) = 0.5 and becomes 30x30; the max(…, 1) guards a zero-sized image.
    if (surface) {
        // Scaled down to fit, never up.
        double s = std::min({1.0, box.width() / std::max(imageSize.width, 1.0),
                             box.height() / std::max(imageSize.height, 1.0)});
        imageSize = {imageSize.width * s, imageSize.height * s};
    }
    double gap = surface && title ? 4 : 0;
    // The starting x centres image, gap and title as one group. It goes negative when the group is
    // wider than the button.
    double x = (box.width() - imageSize.width - gap - titleSize.width) / 2;
    if (surface) {
        // The image takes the tint when it is a template image, or when it is automatic in a
        // system-type button.
        bool tinted = image->renderingMode() == ImageRenderingMode::alwaysTemplate ||
                      (image->renderingMode() == ImageRenderingMode::automatic &&
                       button.buttonType() == ButtonType::system);
        drawSurface(cr, surface,
                    {x, (box.height() - imageSize.height) / 2, imageSize.width, imageSize.height},
                    tinted ? std::optional<Color>(tintOf(button)) : std::nullopt);
        x += imageSize.width + gap;
    }
    // The title box starts no further left than 0 and is no wider than the button, and the title
    // is drawn on a single line.
    if (title)
        drawText(cr, *title, font, buttonTitleColor(button),
                 {std::max(x, 0.0), 0, std::min(titleSize.width, box.width()), box.height()},
                 TextAlignment::left, 1);
}

void drawTextField(cairo_t* cr, const TextField& field, const Rect& bounds) {
    const Rect b{{0, 0}, bounds.size};
    const bool hasText = field.text() && !field.text()->empty();
    const Font font = field.font();
    if (hasText) {
        // While editing, the field's editing rect is used; otherwise its text rect, both taken
        // from the local bounds `b`.
        Rect r = field.isEditing() ? field.editingRect(b) : field.textRect(b);
        std::string shown = *field.text();
        if (field.isSecureTextEntry()) {
            // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte
            // "é" still gets one bullet.
            std::size_t count = 0;
            for (unsigned char c : shown)
                count += (c & 0xC0) != 0x80;
            shown.clear();
            for (std::size_t i = 0; i < count; ++i)
                shown += "\u2022";
        }
        const double width = TextMeasure::size(shown, font).width;
        // Three points are kept free at the right for the caret.
        if (field.isEditing() && width > r.width() - 3) {
            // Being typed into, a text too long for the field shows its end, where the caret is.
            cairo_save(cr);
            cairo_rectangle(cr, r.origin.x, r.origin.y, r.width(), r.height());
            cairo_clip(cr);
            // The overflowing text is placed so its end sits 3 points inside the right edge. With
            // r spanning 0–100 and a width of 150, the text box starts at −53, and the clip hides
            // the start.
            drawText(cr, shown, font, field.textColor(), {r.maxX() - 3 - width, r.origin.y, width + 1, r.height()},
                     TextAlignment::left, 1);
            cairo_restore(cr);
        } else {
            drawText(cr, shown, font, field.textColor(), r, field.textAlignment(), 1);
        }
        if (field.isEditing() && field.textAlignment() != TextAlignment::center &&
            field.textAlignment() != TextAlignment::right) {
            // The caret sits 1 point after the text and is pinned to no further than 2 points from
            // the right edge. It is 2 points wide and one line tall, in the field's tint. It is
            // drawn only for left-type alignments because its x is measured from the left edge.
            double caret = std::min(r.origin.x + width + 1, r.maxX() - 2);
            double h = TextMeasure::lineHeight(font);
            setColor(cr, tintOf(field));
            cairo_rectangle(cr, caret, r.midY() - h / 2, 2, h);
            cairo_fill(cr);
        }
    } else {
        // No text, or empty text, shows the placeholder. While editing, the placeholder is laid in
        // the editing rect instead.
        Rect r = field.isEditing() ? field.editingRect(b) : field.placeholderRect(b);
        if (auto placeholder = field.attributedPlaceholder(); placeholder && !placeholder->string.empty()) {
            Font f = font;
            // The attributed placeholder can change only the point size; family and weight stay
            // those of the field's font.
            if (placeholder->fontSize)
                f.pointSize = *placeholder->fontSize;
            drawText(cr, placeholder->string, f, placeholder->foregroundColor.value_or(placeholderGray), r,
                     field.textAlignment(), 1);
        }
        if (field.isEditing()) {
            double h = TextMeasure::lineHeight(font);
            setColor(cr, tintOf(field));
            // With no text, the caret sits at the rect's left edge whatever the alignment.
            cairo_rectangle(cr, r.origin.x + 1, r.midY() - h / 2, 2, h);
            cairo_fill(cr);
        }
    }
}

void drawSwitch(cairo_t* cr, const Switch& s) {
    // The switch has the platform's one size, from the view's origin.
    const Rect track{0, 0, 51, 31};
    // The track is a fixed 51x31 pill drawn from the view's origin regardless of its bounds; 15.5
    // is half the height.
    cairo_new_path(cr);
    roundedRect(cr, track, 15.5);
    if (s.isOn()) {
        // Disabled dims the track only when the switch is on; the off track looks the same either
        // way.
        setColor(cr, s.onTintColor().value_or(systemGreen), s.isEnabled() ? 1 : 0.5);
        cairo_fill(cr);
    } else {
        setColor(cr, Color::white(0.92, 1));
        // fill_preserve keeps the track path so the same outline can be stroked.
        cairo_fill_preserve(cr);
        setColor(cr, Color::white(0.85, 1));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // The knob centre sits 15.5 points in from the end it rests at. A radius of 13.5 leaves a
    // 2-point rim of track around it.
    const double knobX = s.isOn() ? 51 - 15.5 : 15.5;
    cairo_new_path(cr);
    // A faint disc half a point lower is painted first; the white knob over it leaves a sliver of
    // shadow along the bottom.
    cairo_arc(cr, knobX, 16, 13.5, 0, 2 * M_PI);
    setColor(cr, Color::black().withAlphaComponent(0.12));
    cairo_fill(cr);
    cairo_arc(cr, knobX, 15.5, 13.5, 0, 2 * M_PI);
    setColor(cr, Color::white());
    cairo_fill(cr);
}

void drawPageControl(cairo_t* cr, const PageControl& pages, const Rect& bounds) {
    const int n = pages.numberOfPages();
    // Nothing is drawn for zero pages, or for a single page when the control hides in that case.
    if (n <= 0 || (n == 1 && pages.hidesForSinglePage()))
        return;
    const double diameter = 7, spacing = 9;
    // With n = 3 the row is 3×7 + 2×9 = 39 wide. In a 100-wide control, the first dot centre is at
    // 30.5 + 3.5 = 34, and the next two are at 50 and 66.
    const double width = n * diameter + (n - 1) * spacing;
    double x = (bounds.width() - width) / 2 + diameter / 2;
    const double y = bounds.height() / 2;
    for (int i = 0; i < n; ++i, x += diameter + spacing) {
        // A current page outside 0…n−1 leaves every dot in the plain colour.
        Color c = i == pages.currentPage() ? pages.currentPageIndicatorTintColor().value_or(Color::white())
                                           : pages.pageIndicatorTintColor().value_or(Color::white(1, 0.35));
        cairo_new_path(cr);
        cairo_arc(cr, x, y, diameter / 2, 0, 2 * M_PI);
        setColor(cr, c);
        cairo_fill(cr);
    }
}

void drawNavigationBar(cairo_t* cr, const NavigationBar& bar, const Rect& frame) {
    // The bar's background reaches up behind the status bar when it sits right below it.
    double top = frame.origin.y > 0 && frame.origin.y <= statusBarHeight ? -frame.origin.y : 0;
    // A bar at y 20 gets top −20, so its background rect runs from −20 and covers the status bar.
    // A bar at 0 or lower than 20 is not extended.
    Rect area{0, top, frame.width(), frame.height() - top};
    // Any background image, even an empty one, replaces both the fill and the hairline; an empty
    // one leaves the bar undrawn.
    if (auto image = bar.backgroundImage(BarMetrics::defaultMetrics)) {
        if (!image->isEmpty())
            drawImage(cr, *image, area, ContentMode::scaleToFill, std::nullopt);
    } else {
        Color c = bar.barTintColor().value_or(Color::white(0.97, 1));
        // A translucent bar without its own tint is drawn at 94 % of the default colour's alpha;
        // an explicit tint is drawn at its own alpha.
        setColor(cr, c, bar.isTranslucent() && !bar.barTintColor() ? 0.94 : 1);
        cairo_rectangle(cr, area.origin.x, area.origin.y, area.width(), area.height());
        cairo_fill(cr);
        // Any shadow image, even an empty one, suppresses the hairline, and the shadow image
        // itself is not drawn here.
        if (!bar.shadowImage()) {
            setColor(cr, Color::black().withAlphaComponent(0.3));
            cairo_rectangle(cr, 0, frame.height() - 0.5, frame.width(), 0.5);
            cairo_fill(cr);
        }
    }
}

void drawBarButton(cairo_t* cr, const BarButtonItemView& item, const Rect& bounds) {
    // An image is drawn aspect-fit in a centred 24x24 box, so 44x44 bounds are inset by 10 on each
    // side. Smaller bounds use the whole box.
    const Color tint = tintOf(item);
    const Rect box{{0, 0}, bounds.size};
    // The item's own image, as it was given: a bar tints it unless it is taken always-original.
    if (auto image = item.item() ? item.item()->image() : nullptr; image && !image->isEmpty()) {
        drawImage(cr, *image,
                  box.insetBy(std::max(0.0, (box.width() - 24) / 2), std::max(0.0, (box.height() - 24) / 2)),
                  ContentMode::scaleAspectFit,
                  image->renderingMode() == ImageRenderingMode::alwaysOriginal ? std::nullopt
                                                                               : std::optional<Color>(tint));
        return;
    }
    auto text = item.visibleText();
    if (!text)
        return;
    // The back item is recognised only by this identifier. It is prefixed with "‹ " and
    // left-aligned; other items are centred in 17-point system text.
    bool back = item.accessibilityIdentifier() == std::optional<std::string>("BackButton");
    drawText(cr, back ? "\u2039 " + *text : *text, Font::systemFont(17), tint, box,
             back ? TextAlignment::left : TextAlignment::center, 1);
}

void drawCellChrome(cairo_t* cr, const TableViewCell& cell, const Rect& bounds) {
    // The highlight fill is drawn before the cell's subviews, so they stay on top of it.
    if ((cell.isHighlighted() || cell.isSelected()) &&
        cell.selectionStyle() != TableViewCellSelectionStyle::none) {
        setColor(cr, Color::white(0.85, 1));
        cairo_rectangle(cr, 0, 0, bounds.width(), bounds.height());
        cairo_fill(cr);
    }
}

class Painter {
public:
    // Draws into a cairo context it does not own. m_button is the button whose direct subviews are
    // being drawn, or null.
    explicit Painter(cairo_t* cr) : m_cr(cr) {}

    // A layer (and, for a view's layer, its view's content and subviews) at its frame in the
    // coordinates the context has now.
    void drawLayer(const Layer& layer) {
        // A hidden or nearly transparent layer is skipped together with its whole sub-tree,
        // including subviews.
        if (layer.isHidden())
            return;
        const float opacity = layer.presentationOpacity();
        if (opacity < 1.0f / 512)
            return;
        const Rect frame = layer.presentationFrame();
        // The origin comes from the model bounds and the size from the presented frame. The origin
        // only shifts subviews: a bounds origin y of 100 moves them up by 100.
        const Rect bounds{layer.bounds().origin, frame.size};
        const auto mask = layer.mask();
        // An animated corner radius wins over the model value.
        const double radius = presentedNumber(layer, "cornerRadius", layer.cornerRadius());
        const Rect box{{0, 0}, frame.size};

        cairo_save(m_cr);
        // Everything below is drawn in the layer's own space, with (0, 0) at its frame's top-left.
        cairo_translate(m_cr, frame.origin.x, frame.origin.y);
        // A mask that is one opaque shape is a clip to its path; any other is drawn and applied as a mask.
        const bool clipMask = mask && clipTo(*mask);
        // A sub-tree that is not fully opaque, or masked, is composed on its own and then laid down once.
        const bool group = opacity < 1 || (mask && !clipMask);
        // The group collects the background, contents, subtree and border, so opacity is applied
        // once to the composite. Overlapping children do not show through each other.
        if (group)
            cairo_push_group(m_cr);

        // The background is filled in the rounded box whether or not masksToBounds is set.
        if (auto background = presentedColor(layer, "backgroundColor")) {
            cairo_new_path(m_cr);
            roundedRect(m_cr, box, radius);
            setColor(m_cr, *background);
            cairo_fill(m_cr);
        }
        // Gradients, shapes and previews go above the background.
        drawContents(layer, box, radius);
        // The view's own drawn content goes above the layer contents and below sublayers and
        // subviews.
        if (const View* view = layer.view())
            drawViewContent(*view, frame);

        cairo_save(m_cr);
        // The bounds clip covers only sublayers and subviews, not this layer's own background,
        // content or border. The inner save/restore drops the clip and the subview translation
        // before the border is stroked.
        if (layer.masksToBounds()) {
            cairo_new_path(m_cr);
            roundedRect(m_cr, box, radius);
            cairo_clip(m_cr);
        }
        for (const auto& sub : layer.sublayers())
            drawLayer(*sub);
        if (const View* view = layer.view(); view && !view->subviews().empty()) {
            cairo_translate(m_cr, -bounds.origin.x, -bounds.origin.y);
            const Button* outerButton = m_button;
            // The button, or null, is visible to this view's direct subviews only. The outer value
            // is restored afterwards so deeper levels do not see it.
            m_button = dynamic_cast<const Button*>(view);
            for (const auto& sub : view->subviews())
                drawLayer(*sub->layer());
            m_button = outerButton;
        }
        cairo_restore(m_cr);

        // The stroke rect is inset by half the width so the line lies inside the box. With w = 2
        // on a 100-wide box, the line covers 0–2 and 98–100, and the radius shrinks by 1 to follow
        // the outer corner.
        if (layer.borderWidth() > 0 && layer.borderColor()) {
            const double w = layer.borderWidth();
            cairo_new_path(m_cr);
            roundedRect(m_cr, box.insetBy(w / 2, w / 2), std::max(0.0, radius - w / 2));
            setColor(m_cr, *layer.borderColor());
            cairo_set_line_width(m_cr, w);
            cairo_stroke(m_cr);
        }

        if (group) {
            cairo_pattern_t* content = cairo_pop_group(m_cr);
            if (mask && !clipMask) {
                // The mask's filled area, in the masked layer's coordinates, decides where it shows.
                cairo_push_group(m_cr);
                // drawLayer applies the mask's own frame, so the mask is drawn in the masked
                // layer's space. Everything it paints, by alpha, becomes the mask.
                drawLayer(*mask);
                cairo_pattern_t* shape = cairo_pop_group(m_cr);
                cairo_push_group(m_cr);
                cairo_set_source(m_cr, content);
                // The content is painted through the mask into a third group, and that group
                // replaces the content.
                cairo_mask(m_cr, shape);
                cairo_pattern_destroy(shape);
                cairo_pattern_destroy(content);
                content = cairo_pop_group(m_cr);
            }
            cairo_set_source(m_cr, content);
            // The composite is laid down once at the layer's opacity.
            cairo_paint_with_alpha(m_cr, opacity);
            cairo_pattern_destroy(content);
        }
        // This restore also removes the translation and any clip that clipTo set.
        cairo_restore(m_cr);
    }

private:
    // Clips to the filled area of a mask that is a plain opaque shape; false (nothing done) otherwise.
    bool clipTo(const Layer& mask) {
        // Only a visible, fully opaque shape layer with no sublayers, mask, background, border or
        // translucent fill qualifies. Anything else is rendered into a group and used as an alpha
        // mask instead.
        auto shape = dynamic_cast<const ShapeLayer*>(&mask);
        if (!shape || !mask.sublayers().empty() || mask.mask() || mask.isHidden() ||
            mask.presentationOpacity() < 1 || presentedColor(mask, "backgroundColor") ||
            mask.borderWidth() > 0)
            return false;
        if (!shape->fillColor() || shape->fillColor()->alphaComponent() < 1)
            return false;
        // The shape's sub-rects are in the mask's own coordinates, so they are offset by the
        // mask's frame origin.
        const Rect at = mask.presentationFrame();
        cairo_new_path(m_cr);
        for (const auto& sub : shape->path().subPaths())
            roundedRect(m_cr, sub.rect.offsetBy(at.origin.x, at.origin.y), sub.cornerRadius);
        cairo_set_fill_rule(m_cr, shape->fillRule() == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                         : CAIRO_FILL_RULE_WINDING);
        // The clip lasts until drawLayer's final restore and so covers the layer's whole drawing,
        // border included.
        cairo_clip(m_cr);
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
        return true;
    }

    void drawContents(const Layer& layer, const Rect& box, double radius) {
        // Inside the layer's rounded box only.
        auto clipped = [&](auto&& draw) {
            // Gradients and previews are clipped to the rounded box; shapes are drawn unclipped.
            cairo_save(m_cr);
            cairo_new_path(m_cr);
            roundedRect(m_cr, box, radius);
            cairo_clip(m_cr);
            draw();
            cairo_restore(m_cr);
        };
        if (auto gradient = dynamic_cast<const GradientLayer*>(&layer))
            clipped([&] { drawGradient(m_cr, *gradient, box); });
        else if (auto shape = dynamic_cast<const ShapeLayer*>(&layer))
            drawShape(m_cr, *shape);
        else if (auto preview = dynamic_cast<const av::CaptureVideoPreviewLayer*>(&layer))
            clipped([&] { drawPreview(m_cr, *preview, box); });
    }

    void drawViewContent(const View& view, const Rect& frame) {
        // Only the first matching branch runs, so the order of the casts decides which drawing a
        // view gets.
        if (auto button = dynamic_cast<const Button*>(&view)) {
            drawButton(m_cr, *button, frame);
        } else if (auto field = dynamic_cast<const TextField*>(&view)) {
            drawTextField(m_cr, *field, frame);
        } else if (auto s = dynamic_cast<const Switch*>(&view)) {
            drawSwitch(m_cr, *s);
        } else if (auto label = dynamic_cast<const Label*>(&view)) {
            // The override is set only when this label is exactly the loaded title label of the
            // enclosing button.
            std::optional<Color> override;
            // A button's title label shows the button's title colour for its state.
            if (m_button && m_button->titleLabelIfLoaded().get() == label)
                override = buttonTitleColor(*m_button);
            drawLabel(m_cr, *label, frame, override);
        } else if (auto imageView = dynamic_cast<const ImageView*>(&view)) {
            // An image view tints its image only when the image is explicitly a template image.
            if (auto image = imageView->image(); image && !image->isEmpty())
                drawImage(m_cr, *image, {{0, 0}, frame.size}, imageView->contentMode(),
                          image->renderingMode() == ImageRenderingMode::alwaysTemplate
                              ? std::optional<Color>(tintOf(view))
                              : std::nullopt);
        } else if (auto pages = dynamic_cast<const PageControl*>(&view)) {
            drawPageControl(m_cr, *pages, frame);
        } else if (auto bar = dynamic_cast<const NavigationBar*>(&view)) {
            drawNavigationBar(m_cr, *bar, frame);
        } else if (auto cell = dynamic_cast<const TableViewCell*>(&view)) {
            drawCellChrome(m_cr, *cell, frame);
        } else if (auto item = dynamic_cast<const BarButtonItemView*>(&view)) {
            drawBarButton(m_cr, *item, frame);
        } else if (endsWith(view.className(), "AlertActionView")) {
            // Views whose class name ends in "AlertActionView" get a hairline separator along
            // their top.
            setColor(m_cr, separatorGray);
            cairo_rectangle(m_cr, 0, 0, frame.width(), 0.5);
            cairo_fill(m_cr);
        }
        // Table cells also get a separator along the bottom, inset 16 points from the left. It is
        // drawn after the highlight so it stays visible, and its width never goes below 0.
        if (dynamic_cast<const TableViewCell*>(&view)) {
            setColor(m_cr, separatorGray);
            cairo_rectangle(m_cr, 16, frame.height() - 0.5, std::max(0.0, frame.width() - 16), 0.5);
            cairo_fill(m_cr);
        }
    }

    cairo_t* m_cr;
    const Button* m_button = nullptr;
};

void drawStatusBar(cairo_t* cr, const Rect& screen) {
    // The phone shows no status bar in landscape.
    if (screen.width() > screen.height())
        return;
    // The status bar draws white for lightContent and black for any other style.
    const Color c = Application::shared()->statusBarStyle() == StatusBarStyle::lightContent ? Color::white()
                                                                                            : Color::black();
    drawText(cr, "9:41", {12, FontWeight::semibold}, c, {0, 0, screen.width(), statusBarHeight},
             TextAlignment::center, 1);
    // Signal bars on the left, the battery on the right.
    setColor(cr, c);
    // Four bars 3, 5, 7 and 9 points tall, set 4.5 points apart with their bottoms at y 14, are
    // filled in one call.
    for (int i = 0; i < 4; ++i) {
        double h = 3 + 2 * i;
        cairo_rectangle(cr, 6 + i * 4.5, 14 - h, 3, h);
    }
    cairo_fill(cr);
    // The battery sits 32 points from the right edge. Its outline is stroked at half alpha, its
    // level is filled 2 points inside, and a small nub is drawn at its right.
    const double bx = screen.width() - 32;
    cairo_new_path(cr);
    roundedRect(cr, {bx, 5.5, 23, 10}, 2.5);
    cairo_set_line_width(cr, 1);
    setColor(cr, c, 0.5);
    cairo_stroke(cr);
    setColor(cr, c);
    cairo_new_path(cr);
    roundedRect(cr, {bx + 2, 7.5, 19, 6}, 1.5);
    cairo_fill(cr);
    cairo_rectangle(cr, bx + 24, 8.5, 1.5, 4);
    cairo_fill(cr);
}

// The text field the keyboard types into, if any: the key window's first responder.
const TextField* focusedField() {
    // With no key window, or a first responder that is not a text field, the result is null and
    // the keyboard uses default types.
    auto key = Application::shared()->keyWindow();
    return key ? dynamic_cast<const TextField*>(key->firstResponder().get()) : nullptr;
}

std::string returnKeyTitle(ReturnKeyType type) {
    switch (type) {
    case ReturnKeyType::go:
        return "Go";
    case ReturnKeyType::next:
        return "Next";
    case ReturnKeyType::done:
        return "Done";
    case ReturnKeyType::search:
        return "Search";
    case ReturnKeyType::send:
        return "Send";
    default:
        // Any return key type not listed shows "return".
        return "return";
    }
}

void drawKey(cairo_t* cr, const Rect& key, const std::string& label, const Color& face, const Color& ink,
             double fontSize) {
    // A key is a rounded face over a thin shadow along its lower edge.
    cairo_new_path(cr);
    // The same rounded rect, shifted 1 point down in grey, is painted first; the face over it
    // leaves a 1-point lower edge.
    roundedRect(cr, key.offsetBy(0, 1), 5);
    setColor(cr, Color{0.53, 0.54, 0.56, 1});
    cairo_fill(cr);
    cairo_new_path(cr);
    roundedRect(cr, key, 5);
    setColor(cr, face);
    cairo_fill(cr);
    drawText(cr, label, Font::systemFont(fontSize), ink, key, TextAlignment::center, 1);
}

// The system keyboard over everything in its frame: four rows of keys with their letters, the bottom
// row after the focused field's keyboard type and return key.
void drawKeyboard(cairo_t* cr, const Rect& screen) {
    const auto& keyboard = Keyboard::shared();
    // A hidden keyboard, an empty frame, or a frame entirely below the screen draws nothing.
    if (!keyboard.isVisible())
        return;
    const Rect frame = keyboard.frame();
    if (frame.isEmpty() || frame.minY() >= screen.maxY())
        return;
    const Color ground{0.82, 0.83, 0.86, 1}, letterFace = Color::white(), specialFace{0.67, 0.69, 0.73, 1};
    const Color ink = Color::black();
    setColor(cr, ground);
    cairo_rectangle(cr, frame.origin.x, frame.origin.y, frame.width(), frame.height());
    cairo_fill(cr);

    const bool landscape = screen.width() > screen.height();
    // The keys take the bottom of the frame; above them lies the bar of suggestions, left empty.
    const double keysHeight = std::min(frame.height(), landscape ? 162.0 : 216.0);
    const double top = frame.maxY() - keysHeight;
    // The pitch is one row's height: 216 / 4 = 54 in portrait, giving keys round(42.12) = 42 tall,
    // centred with 6 points above and below.
    const double margin = 3, gap = landscape ? 5 : 6, pitch = keysHeight / 4;
    const double keyHeight = std::round(pitch * 0.78);
    // Ten keys fill the top row. At width 375 in portrait, each key is (375 − 6 − 54) / 10 = 31.5.
    const double keyWidth = (frame.width() - 2 * margin - 9 * gap) / 10;
    const double fontSize = landscape ? 20 : 22;
    auto rowTop = [&](int row) { return top + row * pitch + (pitch - keyHeight) / 2; };
    auto letterRow = [&](int row, const std::string& letters, double x) {
        for (char c : letters) {
            drawKey(cr, {x, rowTop(row), keyWidth, keyHeight}, std::string(1, c), letterFace, ink, fontSize);
            x += keyWidth + gap;
        }
    };
    const double x0 = frame.origin.x;
    letterRow(0, "qwertyuiop", x0 + margin);
    // The nine-key row starts half a key further in than the top row.
    letterRow(1, "asdfghjkl", x0 + margin + (keyWidth + gap) / 2);
    const double block = 7 * keyWidth + 6 * gap;
    // The seven-key block is centred. At 375 it is 256.5 wide and starts at 59.25.
    const double third = x0 + (frame.width() - block) / 2;
    letterRow(2, "zxcvbnm", third);
    // Shift and delete fill the space on either side, less two gaps: 59.25 − 3 − 12 = 44.25 at
    // width 375.
    const double side = third - x0 - margin - 2 * gap;
    drawKey(cr, {x0 + margin, rowTop(2), side, keyHeight}, "\u21E7", specialFace, ink, fontSize);
    drawKey(cr, {third + block + 2 * gap, rowTop(2), side, keyHeight}, "\u232B", specialFace, ink, fontSize);

    const TextField* field = focusedField();
    const KeyboardType type = field ? field->keyboardType() : KeyboardType::defaultType;
    const ReturnKeyType returnType = field ? field->returnKeyType() : ReturnKeyType::defaultKey;
    // The bottom row: the switch to numbers, what the type adds, the space bar and return.
    std::vector<std::string> extras;
    if (type == KeyboardType::URL)
        extras = {".", "/", ".com"};
    else if (type == KeyboardType::emailAddress)
        extras = {"@", "."};
    // Bottom-row widths scale with the frame's width relative to 375, so they are 42 and 88 at
    // 375.
    const double unit = frame.width() / 375;
    const double numbersWidth = std::round(42 * unit), returnWidth = std::round(88 * unit);
    double x = x0 + margin;
    const double y = rowTop(3);
    drawKey(cr, {x, y, numbersWidth, keyHeight}, "123", specialFace, ink, 16);
    x += numbersWidth + gap;
    const double returnX = frame.maxX() - margin - returnWidth;
    if (type == KeyboardType::URL || type == KeyboardType::emailAddress) {
        // No space bar: the extras share the row up to the return key.
        const double each = (returnX - gap - x - (double(extras.size()) - 1) * gap) / double(extras.size());
        for (const auto& e : extras) {
            drawKey(cr, {x, y, each, keyHeight}, e, letterFace, ink, fontSize - 4);
            x += each + gap;
        }
    } else {
        drawKey(cr, {x, y, returnX - gap - x, keyHeight}, "space", letterFace, ink, 16);
    }
    // Go, search, send and done get a blue key with white text; every other type gets the grey
    // special face.
    const bool blue = returnType == ReturnKeyType::go || returnType == ReturnKeyType::search ||
                      returnType == ReturnKeyType::send || returnType == ReturnKeyType::done;
    drawKey(cr, {returnX, y, returnWidth, keyHeight}, returnKeyTitle(returnType),
            blue ? systemBlue : specialFace, blue ? Color::white() : ink, 16);
}

cairo_t* contextFor(const Bitmap& bitmap, double scale) {
    // The caller must destroy the context. The scale makes all drawing happen in points.
    cairo_t* cr = cairo_create(bitmap.surface());
    cairo_scale(cr, scale, scale);
    return cr;
}

} // namespace

Bitmap ScreenRenderer::renderScreen(double scale) {
    const Rect screen = Screen::main()->bounds();
    // The pixel size is the rounded product of points and scale, so 375x667 at scale 2 gives
    // 750x1334.
    Bitmap bitmap(int(std::lround(screen.width() * scale)), int(std::lround(screen.height() * scale)));
    cairo_t* cr = contextFor(bitmap, scale);
    // Where no window covers the screen, the screen is black.
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Painting black first means areas no window covers stay black.
    cairo_paint(cr);
    Painter painter(cr);
    // Windows are drawn in the order the application lists them, so later windows cover earlier
    // ones. Each is laid out first so frames are current.
    for (const auto& window : Application::shared()->windows())
        if (!window->isHidden()) {
            // The phone lays out what is pending before it draws.
            window->layoutIfNeeded();
            painter.drawLayer(*window->layer());
        }
    // The keyboard goes over all windows, and the status bar goes over everything.
    drawKeyboard(cr, screen);
    drawStatusBar(cr, screen);
    cairo_destroy(cr);
    return bitmap;
}

Bitmap ScreenRenderer::renderView(const View& view, double scale) {
    const Rect frame = view.layer()->presentationFrame();
    Bitmap bitmap(int(std::lround(frame.width() * scale)), int(std::lround(frame.height() * scale)));
    cairo_t* cr = contextFor(bitmap, scale);
    // The layer draws itself at its frame, so translating by the negative frame origin puts the
    // view at the bitmap's top-left. Only this view's tree is drawn: no background fill, keyboard
    // or status bar.
    cairo_translate(cr, -frame.origin.x, -frame.origin.y);
    Painter(cr).drawLayer(*view.layer());
    cairo_destroy(cr);
    return bitmap;
}

bool ScreenRenderer::writeScreenshot(const std::string& path, double scale, std::string* error) {
    // Returns whatever writePng reports; writePng fills `error` on failure.
    return renderScreen(scale).writePng(path, error);
}

} // namespace ui
