/*
 * Renders windows and views as indented text lines. The whole-screen dump first walks every
 * visible window with collect, which records each view's draw order and on-screen rect and the
 * large opaque views. It publishes that through s_coverage and then prints each window. dumpView
 * asks isCovered, so "covered" appears only inside that whole-screen pass and never when a window
 * or view is dumped alone. A view whose owning view controller is an AlertController prints as an
 * alert summary instead of a view tree.
 */
#include "platform/ui/ScreenDump.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace ui {

namespace {

// Backslash-escapes quotes and backslashes and writes newlines as \n, so each view stays on one
// line; say "hi" becomes "say \"hi\"".
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Prints two decimals, then trims trailing zeros and a bare point: 0.50 gives 0.5, 1.00 gives 1,
// and 0.25 stays 0.25.
std::string opacityText(float opacity) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", double(opacity));
    std::string s = buffer;
    // For finite values %.2f always writes a point, so the trimming stops there at the latest.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

std::string styleName(AlertActionStyle s) {
    switch (s) {
    case AlertActionStyle::cancel:
        return "cancel";
    case AlertActionStyle::destructive:
        return "destructive";
    case AlertActionStyle::defaultStyle:
        break;
    }
    return "default";
}

void dumpView(const View& view, int indent, std::string& out);

// While the whole screen is dumped: the large opaque views, in the order they are drawn, so that a
// view that one drawn later hides entirely shows as "covered".
struct Coverage {
    // One qualifying opaque view, with its draw index and its on-screen rect.
    struct Cover {
        std::size_t order;
        Rect rect;
        const View* view;
    };
    std::vector<Cover> covers;
    // Every visited view mapped to its draw index and on-screen rect.
    std::map<const View*, std::pair<std::size_t, Rect>> placed;
};
// Non-null only during ScreenDump::dump(), where it points at a local Coverage of that call.
Coverage* s_coverage = nullptr;

// Converts the bounds with no target view, then shifts by the window frame's origin to get screen
// positions.
Rect onScreen(const View& view) {
    Rect r = view.convert(view.bounds(), nullptr);
    if (auto w = view.window()) {
        r.origin.x += w->frame().origin.x;
        r.origin.y += w->frame().origin.y;
    }
    return r;
}

// Walks in preorder, so a view gets its index before its subviews, and later indices are drawn on
// top. Hidden views and their subtrees get no index. One ancestor at opacity 0.999 or less makes
// the whole subtree non-opaque. On a 375 by 667 screen, a cover needs at least 31,265.6 square
// points, so a 375 by 84 opaque bar qualifies.
void collect(const View& view, bool opaqueSoFar, double screenArea, Coverage& coverage) {
    if (view.isHidden())
        return;
    const bool opaque = opaqueSoFar && view.layer()->presentationOpacity() > 0.999f;
    const Rect rect = onScreen(view);
    // Taking the size before inserting numbers the views 0, 1, 2 and so on in visit order.
    const std::size_t order = coverage.placed.size();
    coverage.placed[&view] = {order, rect};
    auto background = view.backgroundColor();
    // Only views that take a good part of the screen: a screen's background, a sheet; not every row.
    if (opaque && background && background->alphaComponent() > 0.999 &&
        rect.width() * rect.height() >= screenArea / 8)
        coverage.covers.push_back({order, rect, &view});
    for (const auto& sub : view.subviews())
        collect(*sub, opaque, screenArea, coverage);
}

// Outside the whole-screen pass, or for a view the pass never placed, the answer is false.
bool isCovered(const View& view) {
    if (!s_coverage)
        return false;
    auto it = s_coverage->placed.find(&view);
    if (it == s_coverage->placed.end())
        return false;
    const auto [order, rect] = it->second;
    // Views with no area are never reported as covered.
    if (rect.width() <= 0 || rect.height() <= 0)
        return false;
    for (const auto& cover : s_coverage->covers) {
        // Only covers drawn after the view count, except those for which isDescendant(view) holds;
        // a cover must contain the whole rect, edges included.
        if (cover.order <= order || cover.view->isDescendant(view))
            continue;
        if (cover.rect.minX() <= rect.minX() && cover.rect.minY() <= rect.minY() &&
            cover.rect.maxX() >= rect.maxX() && cover.rect.maxY() >= rect.maxY())
            return true;
    }
    return false;
}

// Prints one Alert line (the message only when it is non-empty, opacity from the loaded view or 1
// when no view is loaded), then one indented line per action. The alert's views are not printed.
void dumpAlert(const AlertController& alert, int indent, std::string& out) {
    std::string pad(std::size_t(indent) * 2, ' ');
    out += pad + "Alert";
    if (alert.title())
        out += " " + quote(*alert.title());
    if (alert.message() && !alert.message()->empty())
        out += " message=" + quote(*alert.message());
    out +=
        alert.preferredStyle() == AlertControllerStyle::actionSheet ? " style=actionSheet" : " style=alert";
    float opacity = alert.viewIfLoaded() ? alert.viewIfLoaded()->layer()->presentationOpacity() : 1.0f;
    // A tolerance of 0.005 treats 0.996 as 1, in line with the two-decimal print.
    if (std::abs(opacity - 1.0f) > 0.005f)
        out += " opacity=" + opacityText(opacity);
    out += "\n";
    for (const auto& action : alert.actions()) {
        out += pad + "  Action " + quote(action->title().value_or(""));
        if (action->style() != AlertActionStyle::defaultStyle)
            out += " " + styleName(action->style());
        if (auto v = action->representer(); v && v->accessibilityIdentifier())
            out += " #" + *v->accessibilityIdentifier();
        if (!action->isEnabled())
            out += " disabled";
        out += "\n";
    }
}

// Fields in order: class, #id, @outlet, visible text or else the accessibility label, image name,
// frame, then hidden or covered, then opacity. A hidden view prints its own line but none of its
// subviews.
void dumpView(const View& view, int indent, std::string& out) {
    if (auto vc = view.owningViewController())
        if (auto alert = std::dynamic_pointer_cast<AlertController>(vc)) {
            dumpAlert(*alert, indent, out);
            return;
        }
    std::string line(std::size_t(indent) * 2, ' ');
    line += view.className();
    if (view.accessibilityIdentifier() && !view.accessibilityIdentifier()->empty())
        line += " #" + *view.accessibilityIdentifier();
    if (view.outletName())
        line += " @" + *view.outletName();
    if (auto t = view.visibleText())
        line += " " + quote(*t);
    else if (view.accessibilityLabel())
        line += " label=" + quote(*view.accessibilityLabel());
    if (auto imageView = dynamic_cast<const ImageView*>(&view);
        imageView && imageView->image() && !imageView->image()->name().empty())
        line += " image=" + quote(imageView->image()->name());
    line += " " + describe(view.frame());
    if (view.isHidden())
        line += " hidden";
    else if (isCovered(view))
        line += " covered";
    float opacity = view.layer()->presentationOpacity();
    if (std::abs(opacity - 1.0f) > 0.005f)
        line += " opacity=" + opacityText(opacity);
    out += line + "\n";
    if (view.isHidden())
        return;
    for (const auto& sub : view.subviews())
        dumpView(*sub, indent + 1, out);
}

} // namespace

// Called outside ScreenDump::dump(), this never marks a view as covered.
std::string ScreenDump::dump(const View& view, int indent) {
    std::string out;
    dumpView(view, indent, out);
    return out;
}

std::string ScreenDump::dump(const Window& window) {
    std::string out = window.className() + " " + describe(window.frame());
    if (window.isKeyWindow())
        out += " key";
    out += "\n";
    for (const auto& sub : window.subviews())
        dumpView(*sub, 1, out);
    return out;
}

// Coverage spans all windows in windows() order, so a view can be covered by a large opaque view
// of a window visited later.
std::string ScreenDump::dump() {
    Coverage coverage;
    const auto screen = Screen::main()->bounds();
    for (const auto& w : Application::shared()->windows())
        if (!w->isHidden())
            collect(*w, true, screen.width() * screen.height(), coverage);
    // Published only after collect has finished for every window, and cleared before returning.
    s_coverage = &coverage;
    std::string out;
    for (const auto& w : Application::shared()->windows())
        if (!w->isHidden())
            out += dump(*w);
    s_coverage = nullptr;
    return out;
}

} // namespace ui
