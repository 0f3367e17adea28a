#include "platform/ui/ScreenDump.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <cstdio>

namespace ui {

namespace {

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

std::string opacityText(float opacity) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", double(opacity));
    std::string s = buffer;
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

std::string ScreenDump::dump() {
    std::string out;
    for (const auto& w : Application::shared()->windows())
        if (!w->isHidden())
            out += dump(*w);
    return out;
}

} // namespace ui
