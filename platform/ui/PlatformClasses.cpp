// The platform's own classes in the class registry, with the properties storyboards set by name.
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StackView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

// Only JSON strings count as text. A number, boolean or null gives nullopt, which the setters
// below receive as "no text".
std::optional<std::string> text(const Value& v) {
    if (v.json.is_string())
        return v.json.get<std::string>();
    return std::nullopt;
}
// A missing, null, string or other non-number value gives the fallback. Callers pass their default
// here, such as 1 for alpha, 17 for font sizes and 44 for row height.
double number(const Value& v, double fallback = 0) {
    return v.json.is_number() ? v.json.get<double>() : fallback;
}
// Booleans are taken as they are. Any other value is true only when it is a non-zero number: 1
// reads true, while the string "true" and null read false.
bool flag(const Value& v) {
    return v.json.is_boolean() ? v.json.get<bool>() : number(v) != 0;
}
// What counts as a colour is decided by Color::fromJson. Its optional result is passed on
// unchanged, so a value it rejects clears the colour.
std::optional<Color> color(const Value& v) {
    return Color::fromJson(v.json);
}
// A string names an image looked up through Image::named. Any other value gives null, which clears
// the image.
std::shared_ptr<Image> image(const Value& v) {
    if (auto name = text(v))
        return Image::named(*name);
    return nullptr;
}

// Missing or unknown names, such as "justified", fall back to natural. The comparisons are
// case-sensitive.
TextAlignment alignment(const Value& v) {
    auto t = text(v).value_or("natural");
    return t == "center"  ? TextAlignment::center
           : t == "left"  ? TextAlignment::left
           : t == "right" ? TextAlignment::right
                          : TextAlignment::natural;
}

// Takes one name or an array of names and ORs their flags together; flexibleSize stands for width
// plus height. Unknown names and non-string elements are skipped, so ["flexibleWidth", 3,
// "flexibleTopMargin"] gives width | top margin. Any other JSON type gives none.
AutoresizingMask autoresizing(const Value& v) {
    auto mask = AutoresizingMask::none;
    auto add = [&](const std::string& name) {
        if (name == "flexibleWidth")
            mask = mask | AutoresizingMask::flexibleWidth;
        else if (name == "flexibleHeight")
            mask = mask | AutoresizingMask::flexibleHeight;
        else if (name == "flexibleSize")
            mask = mask | AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
        else if (name == "flexibleLeftMargin")
            mask = mask | AutoresizingMask::flexibleLeftMargin;
        else if (name == "flexibleRightMargin")
            mask = mask | AutoresizingMask::flexibleRightMargin;
        else if (name == "flexibleTopMargin")
            mask = mask | AutoresizingMask::flexibleTopMargin;
        else if (name == "flexibleBottomMargin")
            mask = mask | AutoresizingMask::flexibleBottomMargin;
    };
    if (v.json.is_string())
        add(v.json.get<std::string>());
    else if (v.json.is_array())
        for (const auto& n : v.json)
            if (n.is_string())
                add(n.get<std::string>());
    return mask;
}

// Builds a registry factory that calls the class's create() with no arguments and upcasts the
// result to Object.
template <class T> std::function<std::shared_ptr<Object>()> factory() {
    return [] { return std::static_pointer_cast<Object>(T::create()); };
}

} // namespace

// Registers each class under a name together with the name of its parent. Every parent here is
// registered above its children. Object, Responder, GestureRecognizer, AlertController and
// AlertAction are registered without a factory. Each property gets a setter and, for some keys, a
// getter. Setters read the raw Value through the helpers above, so a wrong JSON type falls back to
// a default instead of failing.
void registerPlatformClasses(ClassRegistry& r) {
    // The root class has an empty parent name.
    r.registerClass<Object>("Object", "");
    r.registerClass<Responder>("Responder", "Object");

    // Of the View keys, only alpha and accessibilityIdentifier are registered with a getter.
    // "opacity" writes the layer, while "alpha" goes through the view; both default to 1.
    // "cornerRadius" and "layer.cornerRadius" set the same layer value.
    r.registerClass<View>("View", "Responder", factory<View>())
        .property("hidden", [](View& v, const Value& x) { v.setHidden(flag(x)); })
        .property(
            "alpha", [](View& v, const Value& x) { v.setAlpha(number(x, 1)); },
            [](const View& v) { return Value(v.alpha()); })
        .property("opacity", [](View& v, const Value& x) { v.layer()->setOpacity(float(number(x, 1))); })
        .property("backgroundColor", [](View& v, const Value& x) { v.setBackgroundColor(color(x)); })
        .property("tintColor", [](View& v, const Value& x) { v.setTintColor(color(x)); })
        .property(
            "accessibilityIdentifier", [](View& v, const Value& x) { v.setAccessibilityIdentifier(text(x)); },
            [](const View& v) {
                // An unset identifier reads back as an empty Value, not as an empty string.
                return v.accessibilityIdentifier() ? Value(*v.accessibilityIdentifier()) : Value();
            })
        .property("accessibilityLabel", [](View& v, const Value& x) { v.setAccessibilityLabel(text(x)); })
        .property("userInteractionEnabled",
                  [](View& v, const Value& x) { v.setUserInteractionEnabled(flag(x)); })
        .property("clipsToBounds", [](View& v, const Value& x) { v.setClipsToBounds(flag(x)); })
        .property("tag", [](View& v, const Value& x) { v.setTag(int(number(x))); })
        .property("cornerRadius", [](View& v, const Value& x) { v.layer()->setCornerRadius(number(x)); })
        .property("layer.cornerRadius",
                  [](View& v, const Value& x) { v.layer()->setCornerRadius(number(x)); })
        .property("layer.borderWidth", [](View& v, const Value& x) { v.layer()->setBorderWidth(number(x)); })
        .property("layer.borderColor", [](View& v, const Value& x) { v.layer()->setBorderColor(color(x)); })
        .property("autoresizingMask",
                  [](View& v, const Value& x) { v.setAutoresizingMask(autoresizing(x)); });
    r.registerClass<Window>("Window", "View",
                            [] { return std::static_pointer_cast<Object>(Window::create()); });

    // A non-colour textColor becomes black rather than clearing the colour. A non-string text
    // clears the text.
    r.registerClass<Label>("Label", "View", factory<Label>())
        .property(
            "text", [](Label& l, const Value& x) { l.setText(text(x)); },
            [](const Label& l) { return l.text() ? Value(*l.text()) : Value(); })
        .property("textColor",
                  [](Label& l, const Value& x) { l.setTextColor(color(x).value_or(Color::black())); })
        .property("numberOfLines", [](Label& l, const Value& x) { l.setNumberOfLines(int(number(x, 1))); })
        .property("fontSize", [](Label& l, const Value& x) { l.setFontSize(number(x, 17)); })
        .property("fontWeight",
                  [](Label& l, const Value& x) {
                      // Anything other than "bold" or "semibold", including a missing value, gives
                      // regular weight.
                      auto w = text(x).value_or("regular");
                      l.setFontWeight(w == "bold"       ? FontWeight::bold
                                      : w == "semibold" ? FontWeight::semibold
                                                        : FontWeight::regular);
                  })
        .property("textAlignment", [](Label& l, const Value& x) { l.setTextAlignment(alignment(x)); });
    r.registerClass<ImageView>("ImageView", "View", factory<ImageView>())
        .property("image", [](ImageView& v, const Value& x) { v.setImage(image(x)); });
    r.registerClass<Control>("Control", "View", factory<Control>())
        .property("enabled", [](Control& c, const Value& x) { c.setEnabled(flag(x)); })
        .property("selected", [](Control& c, const Value& x) { c.setSelected(flag(x)); });
    // Title, title colour and image are all set for the normal state only. Reading "title" returns
    // currentTitle.
    r.registerClass<Button>("Button", "Control", factory<Button>())
        .property(
            "title", [](Button& b, const Value& x) { b.setTitle(text(x), ControlState::normal); },
            [](const Button& b) { return b.currentTitle() ? Value(*b.currentTitle()) : Value(); })
        .property("titleColor",
                  [](Button& b, const Value& x) { b.setTitleColor(color(x), ControlState::normal); })
        .property("image", [](Button& b, const Value& x) { b.setImage(image(x), ControlState::normal); });
    // "on" can be read back as a JSON boolean.
    r.registerClass<Switch>("Switch", "Control", factory<Switch>())
        .property(
            "on", [](Switch& s, const Value& x) { s.setOn(flag(x)); },
            [](const Switch& s) { return Value(s.isOn()); });
    r.registerClass<TextField>("TextField", "Control", factory<TextField>())
        .property(
            "text", [](TextField& t, const Value& x) { t.setText(text(x)); },
            [](const TextField& t) { return t.text() ? Value(*t.text()) : Value(); })
        .property("placeholder", [](TextField& t, const Value& x) { t.setPlaceholder(text(x)); })
        .property("fontSize", [](TextField& t, const Value& x) { t.setFontSize(number(x, 17)); })
        .property("textColor",
                  [](TextField& t, const Value& x) { t.setTextColor(color(x).value_or(Color::black())); })
        .property("textAlignment", [](TextField& t, const Value& x) { t.setTextAlignment(alignment(x)); })
        .property("secureTextEntry", [](TextField& t, const Value& x) { t.setSecureTextEntry(flag(x)); })
        .property("keyboardType",
                  [](TextField& t, const Value& x) {
                      auto k = text(x).value_or("default");
                      // The names are matched case-sensitively: "url" does not match "URL" and
                      // gives defaultType, as does a missing value.
                      t.setKeyboardType(k == "URL"            ? KeyboardType::URL
                                        : k == "numberPad"    ? KeyboardType::numberPad
                                        : k == "emailAddress" ? KeyboardType::emailAddress
                                                              : KeyboardType::defaultType);
                  })
        .property("returnKeyType", [](TextField& t, const Value& x) {
            auto k = text(x).value_or("default");
            // Only "go" and "done" are recognised; every other value gives defaultKey.
            t.setReturnKeyType(k == "go"     ? ReturnKeyType::go
                               : k == "done" ? ReturnKeyType::done
                                             : ReturnKeyType::defaultKey);
        });
    r.registerClass<StackView>("StackView", "View", factory<StackView>())
        .property("axis",
                  [](StackView& s, const Value& x) {
                      // Anything other than the exact string "vertical" gives the horizontal axis.
                      s.setAxis(text(x).value_or("horizontal") == "vertical" ? LayoutAxis::vertical
                                                                             : LayoutAxis::horizontal);
                  })
        .property("spacing", [](StackView& s, const Value& x) { s.setSpacing(number(x)); })
        .property("distribution",
                  [](StackView& s, const Value& x) {
                      // Only "fillEqually" changes the distribution. Anything else, such as
                      // "equalSpacing", is fill.
                      s.setDistribution(text(x).value_or("fill") == "fillEqually"
                                            ? StackViewDistribution::fillEqually
                                            : StackViewDistribution::fill);
                  })
        .property("alignment", [](StackView& s, const Value& x) {
            auto a = text(x).value_or("fill");
            // Unknown or missing alignments fall back to fill.
            s.setAlignment(a == "center"     ? StackViewAlignment::center
                           : a == "leading"  ? StackViewAlignment::leading
                           : a == "trailing" ? StackViewAlignment::trailing
                                             : StackViewAlignment::fill);
        });
    r.registerClass<ScrollView>("ScrollView", "View", factory<ScrollView>())
        .property("contentInset", [](ScrollView& s, const Value& x) {
            // [top, left, bottom, right]
            EdgeInsets inset;
            // The value must be exactly four numbers, in the order top, left, bottom, right.
            // Anything else, such as [8, 0, 8], sets a default-constructed EdgeInsets.
            if (x.json.is_array() && x.json.size() == 4 &&
                std::all_of(x.json.begin(), x.json.end(), [](auto& n) { return n.is_number(); }))
                inset = {x.json[0].get<double>(), x.json[1].get<double>(), x.json[2].get<double>(),
                         x.json[3].get<double>()};
            s.setContentInset(inset);
        });
    // PageControl has a factory but registers no keys of its own.
    r.registerClass<PageControl>("PageControl", "View", factory<PageControl>());
    // rowHeight falls back to 44 when the value isn't a number.
    r.registerClass<TableView>("TableView", "ScrollView", [] {
         return std::static_pointer_cast<Object>(TableView::create());
     }).property("rowHeight", [](TableView& t, const Value& x) { t.setRowHeight(number(x, 44)); });
    r.registerClass<TableViewCell>("TableViewCell", "View",
                                   [] { return std::static_pointer_cast<Object>(TableViewCell::create()); });

    // The enabled and cancelsTouchesInView keys are registered on the base, which has no factory.
    // The tap and long-press recognizers below name it as their parent.
    r.registerClass<GestureRecognizer>("GestureRecognizer", "Object")
        .property("enabled", [](GestureRecognizer& g, const Value& x) { g.setEnabled(flag(x)); })
        .property("cancelsTouchesInView",
                  [](GestureRecognizer& g, const Value& x) { g.setCancelsTouchesInView(flag(x)); });
    r.registerClass<TapGestureRecognizer>(
         "TapGestureRecognizer", "GestureRecognizer",
         [] { return std::static_pointer_cast<Object>(TapGestureRecognizer::create()); })
        .property(
            "numberOfTapsRequired",
            [](TapGestureRecognizer& g, const Value& x) { g.setNumberOfTapsRequired(int(number(x, 1))); })
        .property("numberOfTouchesRequired", [](TapGestureRecognizer& g, const Value& x) {
            g.setNumberOfTouchesRequired(int(number(x, 1)));
        });
    r.registerClass<LongPressGestureRecognizer>(
         "LongPressGestureRecognizer", "GestureRecognizer",
         [] { return std::static_pointer_cast<Object>(LongPressGestureRecognizer::create()); })
        .property("numberOfTouchesRequired",
                  [](LongPressGestureRecognizer& g, const Value& x) {
                      g.setNumberOfTouchesRequired(int(number(x, 1)));
                  })
        .property("minimumPressDuration", [](LongPressGestureRecognizer& g, const Value& x) {
            // A non-numeric duration falls back to the class's own default constant, not to 0.
            g.setMinimumPressDuration(number(x, LongPressGestureRecognizer::defaultMinimumPressDuration));
        });

    r.registerClass<ViewController>("ViewController", "Responder", factory<ViewController>())
        .property(
            "title", [](ViewController& c, const Value& x) { c.setTitle(text(x)); },
            [](const ViewController& c) { return c.title() ? Value(*c.title()) : Value(); })
        .property("modalPresentationStyle", [](ViewController& c, const Value& x) {
            auto s = text(x).value_or("automatic");
            // Unknown or missing styles give automatic.
            c.setModalPresentationStyle(s == "fullScreen"       ? ModalPresentationStyle::fullScreen
                                        : s == "overFullScreen" ? ModalPresentationStyle::overFullScreen
                                        : s == "pageSheet"      ? ModalPresentationStyle::pageSheet
                                                                : ModalPresentationStyle::automatic);
        });
    r.registerClass<NavigationController>("NavigationController", "ViewController",
                                          factory<NavigationController>())
        .property("prefersLargeTitles",
                  [](NavigationController& n, const Value& x) {
                      // prefersLargeTitles is set on the navigation bar, not on the controller.
                      n.navigationBar()->setPrefersLargeTitles(flag(x));
                  })
        .property("navigationBarHidden",
                  [](NavigationController& n, const Value& x) { n.setNavigationBarHidden(flag(x), false); })
        // The bar's title attributes, as {"foregroundColor": colour, "fontSize": points}.
        .property("titleTextAttributes", [](NavigationController& n, const Value& x) {
            // The attributes start from defaults on every call, so a key left out of the object is
            // reset rather than kept. A non-object value applies the defaults alone.
            NavigationBar::TitleTextAttributes attributes;
            if (x.json.is_object()) {
                // foregroundColor goes to fromJson whatever its JSON type, while fontSize is taken
                // only when it is a number.
                if (x.json.contains("foregroundColor"))
                    attributes.foregroundColor = Color::fromJson(x.json["foregroundColor"]);
                if (auto size = x.json.find("fontSize"); size != x.json.end() && size->is_number())
                    attributes.fontSize = size->get<double>();
            }
            n.navigationBar()->setTitleTextAttributes(attributes);
        });
    r.registerClass<TableViewController>("TableViewController", "ViewController",
                                         factory<TableViewController>());
    r.registerClass<PageViewController>("PageViewController", "ViewController", factory<PageViewController>())
        .property("transitionStyle",
                  [](PageViewController& p, const Value& x) {
                      // Only "pageCurl" is recognised; everything else gives scroll.
                      p.setTransitionStyle(text(x).value_or("scroll") == "pageCurl"
                                               ? PageViewControllerTransitionStyle::pageCurl
                                               : PageViewControllerTransitionStyle::scroll);
                  })
        .property("navigationOrientation",
                  [](PageViewController& p, const Value& x) {
                      p.setNavigationOrientation(text(x).value_or("horizontal") == "vertical"
                                                     ? PageViewControllerNavigationOrientation::vertical
                                                     : PageViewControllerNavigationOrientation::horizontal);
                  })
        .property("dataSource",
                  [](PageViewController& p, const Value& x) {
                      // The object must implement the data-source interface; otherwise the cast
                      // gives null and the pager has no data source. The pager keeps only a weak
                      // reference, so something else has to own the object.
                      p.setDataSource(std::dynamic_pointer_cast<PageViewControllerDataSource>(x.object));
                  })
        .property("delegate", [](PageViewController& p, const Value& x) {
            // The delegate follows the same rules: a failed cast gives no delegate, and the pager
            // holds it weakly.
            p.setDelegate(std::dynamic_pointer_cast<PageViewControllerDelegate>(x.object));
        });
    // AlertController and AlertAction are known by name and parent only, with no factory or keys.
    r.registerClass<AlertController>("AlertController", "ViewController");
    r.registerClass<AlertAction>("AlertAction", "Object");
}

} // namespace ui
