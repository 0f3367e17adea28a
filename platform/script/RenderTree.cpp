/*
 * Reads the flat node list the scripts send into a RenderTree, and formats and parses the colours
 * and styles those nodes carry. RenderTree::parse streams the JSON through nlohmann's SAX parser
 * into FlatReader, which is a small state machine. Each node is a run of scalars inside the single
 * outer array: kind, parent, testID, text, handler id, style count, then that many key and value
 * pairs. A structural mistake stops the parse with one error naming the node. A style value that
 * does not fit only adds a warning and is left out. describe and hex turn parsed styles back into
 * short text.
 */
#include "platform/script/RenderTree.h"

#include "platform/foundation/NumberText.h"
#include "platform/foundation/PercentEncoding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace js {

namespace {
// Bad values are reported, a few at a time: a list of ten thousand rows with the same typo says it once.
constexpr std::size_t maxWarnings = 8;

// Strips spaces, tabs, newlines and carriage returns from both ends; text made only of those gives
// an empty string.
std::string trimmed(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\n\r");
    if (begin == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(" \t\n\r");
    return std::string(text.substr(begin, end - begin + 1));
}

// fnd::hexDigitValue reports a non-hex character with a negative value, which becomes nothing
// here.
std::optional<int> hexDigit(char c) {
    int value = fnd::hexDigitValue(c);
    return value < 0 ? std::nullopt : std::optional<int>(value);
}

std::optional<double> number(const std::string& text) { return fnd::finiteNumber(text); }

// Each component is clamped to 0–1 and rounded to 0–255. An opaque colour (alpha at least 0.999)
// prints six digits; any other prints eight with alpha last, so alpha 0.5 becomes 127.5, rounded
// to 128, shown as 80.
std::string hex(const ui::Color& c) {
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char out[16];
    if (c.alphaComponent() >= 0.999)
        std::snprintf(out, sizeof out, "#%02X%02X%02X", byte(c.redComponent()), byte(c.greenComponent()),
                      byte(c.blueComponent()));
    else
        std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", byte(c.redComponent()), byte(c.greenComponent()),
                      byte(c.blueComponent()), byte(c.alphaComponent()));
    return out;
}

// %g keeps six significant digits: 14 prints as "14", 0.5 as "0.5" and 1234567 as "1.23457e+06".
std::string shortNumber(double v) {
    char out[32];
    std::snprintf(out, sizeof out, "%g", v);
    return out;
}

// One scalar of the flat list.
struct Scalar {
    enum class Type { null, boolean, number, string } type = Type::null;
    bool flag = false;
    double value = 0;
    std::string text;

    // Shows a value the way it appears in the list, for error and warning messages; strings come
    // back quoted.
    std::string shown() const {
        switch (type) {
        case Type::null:
            return "null";
        case Type::boolean:
            return flag ? "true" : "false";
        case Type::number:
            return shortNumber(value);
        case Type::string:
            return "\"" + text + "\"";
        }
        return {};
    }
};

// The SAX handler: nlohmann calls one method per token, and a false return from any of them stops
// the parse. Every scalar goes through take, which fills the next field of the current node.
// m_depth rejects anything but the single outer array, and m_field says which field comes next.
class FlatReader {
public:
    explicit FlatReader(std::vector<std::string>* warnings) : m_warnings(warnings) {}

    bool null() { return take(Scalar{}); }
    bool boolean(bool v) {
        Scalar s;
        s.type = Scalar::Type::boolean;
        s.flag = v;
        return take(std::move(s));
    }
    // Every number, integer or not, is held as a double, so each field check works on one type.
    bool number_integer(nlohmann::json::number_integer_t v) { return numberValue(static_cast<double>(v)); }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) { return numberValue(static_cast<double>(v)); }
    bool number_float(nlohmann::json::number_float_t v, const std::string&) { return numberValue(v); }
    bool string(std::string& v) {
        Scalar s;
        s.type = Scalar::Type::string;
        s.text = std::move(v);
        return take(std::move(s));
    }
    bool binary(nlohmann::json::binary_t&) { return fail("binary data"); }
    bool start_object(std::size_t) { return fail("an object in the list"); }
    bool key(std::string&) { return fail("an object in the list"); }
    bool end_object() { return fail("an object in the list"); }
    // Only the outermost array is allowed: the first call moves the depth to 1, and any nested
    // array fails.
    bool start_array(std::size_t) {
        if (m_depth++ > 0)
            return fail("a list in the list");
        return true;
    }
    bool end_array() {
        --m_depth;
        return true;
    }
    // Keeps only the first error, together with the byte position nlohmann reports.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        if (m_error.empty())
            m_error = "not JSON at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

    // Called after a successful parse. A list that stops between a node's kind and its last style
    // value is refused; an empty list gives no nodes and succeeds.
    bool finish() {
        if (!m_error.empty())
            return false;
        if (m_field != 0)
            return fail("the list ends inside a node");
        return true;
    }
    const std::string& error() const { return m_error; }
    std::vector<RenderNode> takeNodes() { return std::move(m_nodes); }
    void reserve(std::size_t nodes) { m_nodes.reserve(nodes); }

private:
    bool numberValue(double v) {
        Scalar s;
        s.type = Scalar::Type::number;
        s.value = v;
        return take(std::move(s));
    }

    // Records only the first failure and names the node being read, which is the last one added: a
    // bad parent in the third node reads "(node 2)".
    bool fail(const std::string& why) {
        if (m_error.empty())
            m_error = why + (m_nodes.empty() ? std::string()
                                             : " (node " + std::to_string(m_nodes.size() - 1) + ")");
        return false;
    }

    // Warnings stop being kept once maxWarnings are held, whatever their text.
    void warn(const std::string& line) {
        if (m_warnings && m_warnings->size() < maxWarnings)
            m_warnings->push_back(line);
    }

    // Fields in order: 0 kind, 1 parent, 2 testID, 3 text, 4 handler, 5 style count, then from 6
    // on alternating style key and value. Example: 0,-1,null,null,0,1,"color","red" opens a node
    // of kind 0 at the root and sets m_styleLeft to 2. It reads key color at field 6 and value red
    // at field 7, then returns to field 0 for the next node.
    bool take(Scalar s) {
        if (m_depth != 1)
            return fail("a value outside the list");
        switch (m_field) {
        case 0: {
            if (s.type != Scalar::Type::number || s.value < 0 || s.value > 3 ||
                s.value != std::floor(s.value))
                return fail("a node kind must be 0 to 3, got " + s.shown());
            // Node indexes must fit the int32 parent field.
            if (m_nodes.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
                return fail("too many nodes");
            m_nodes.emplace_back();
            m_nodes.back().kind = static_cast<RenderNode::Kind>(static_cast<int>(s.value));
            break;
        }
        case 1: {
            // A parent must come before its child, so node 0 can only be a root (-1) and the list
            // cannot describe a cycle.
            const double index = static_cast<double>(m_nodes.size() - 1);
            if (s.type != Scalar::Type::number || s.value != std::floor(s.value) || s.value < -1 ||
                s.value >= index)
                return fail("a parent must be -1 or an earlier node, got " + s.shown());
            m_nodes.back().parent = static_cast<std::int32_t>(s.value);
            const auto parent = m_nodes.back().parent;
            // Text nodes are leaves: a node whose parent is a text or plainText is refused.
            if (parent >= 0 && (m_nodes[parent].kind == RenderNode::Kind::text ||
                                m_nodes[parent].kind == RenderNode::Kind::plainText))
                return fail("a text cannot hold nodes");
            break;
        }
        case 2:
            if (s.type == Scalar::Type::string)
                m_nodes.back().testID = std::move(s.text);
            else if (s.type != Scalar::Type::null)
                return fail("a testID must be text or null, got " + s.shown());
            break;
        case 3:
            if (s.type == Scalar::Type::string)
                m_nodes.back().text = std::move(s.text);
            else if (s.type != Scalar::Type::null)
                return fail("a text must be text or null, got " + s.shown());
            break;
        case 4:
            // 9e15 stays below 2^53, where a double still holds every whole number exactly, so the
            // cast to uint64 keeps the id intact.
            if (s.type != Scalar::Type::number || s.value < 0 || s.value != std::floor(s.value) ||
                s.value > 9e15)
                return fail("a handler id must be a whole number, got " + s.shown());
            m_nodes.back().handler = static_cast<std::uint64_t>(s.value);
            break;
        case 5:
            if (s.type != Scalar::Type::number || s.value < 0 || s.value != std::floor(s.value) ||
                s.value > 64)
                return fail("a style count must be 0 to 64, got " + s.shown());
            // Each style is a key plus a value, so the count is doubled. With zero styles the node
            // ends here, and the next scalar is a new kind.
            m_styleLeft = static_cast<int>(s.value) * 2;
            if (m_styleLeft == 0) {
                m_field = 0;
                return true;
            }
            break;
        default:
            // Even fields are keys and odd fields are values; the key waits in m_key until its
            // value arrives.
            if (m_field % 2 == 0) {
                if (s.type != Scalar::Type::string)
                    return fail("a style key must be text, got " + s.shown());
                m_key = std::move(s.text);
            } else {
                // A bad value only warns inside applyStyle; the node and the parse go on.
                applyStyle(m_nodes.back(), m_key, s);
            }
            if (--m_styleLeft == 0) {
                m_field = 0;
                return true;
            }
            break;
        }
        ++m_field;
        return true;
    }

    // Sets one style from a key and its value. A value that does not fit leaves any earlier
    // setting of that style in place and adds a warning naming the node's type and testID.
    void applyStyle(RenderNode& node, const std::string& key, const Scalar& s) {
        auto bad = [&](const char* wanted) {
            warn("style." + key + " of " + node.typeName() +
                 (node.testID ? " \"" + *node.testID + "\"" : std::string()) + " must be " + wanted +
                 ", got " + s.shown() + "; left out");
        };
        // Accepts a number, or text that reads as one after trimming, between low and high
        // inclusive. Example: fontSize " 14 " gives 14, while fontSize 0 gives nothing.
        auto numberIn = [&](double low, double high) -> std::optional<double> {
            std::optional<double> v;
            if (s.type == Scalar::Type::number)
                v = s.value;
            else if (s.type == Scalar::Type::string)
                v = number(trimmed(s.text));
            if (!v || *v < low || *v > high)
                return std::nullopt;
            return v;
        };
        auto& style = node.style;
        if (key == "backgroundColor" || key == "color") {
            auto c = s.type == Scalar::Type::string ? RenderTree::parseColor(s.text) : std::nullopt;
            if (!c)
                return bad("a colour such as \"#1E3E4F\", \"rgba(30, 62, 79, 0.5)\" or \"white\"");
            (key == "color" ? style.color : style.backgroundColor) = c;
        } else if (key == "fontSize") {
            auto v = numberIn(1, 500);
            if (!v)
                return bad("a number from 1 to 500");
            style.fontSize = v;
        } else if (key == "fontWeight") {
            // A number is turned into its text so both forms go through the same tests. "normal"
            // or 100–400 is regular, above 400 up to 600 is semibold, and "bold" or above 600 up
            // to 900 is bold; 500 gives semibold.
            std::string w = s.type == Scalar::Type::string ? trimmed(s.text) : s.shown();
            auto v = number(w);
            if (w == "normal" || (v && *v >= 100 && *v <= 400))
                style.fontWeight = ui::FontWeight::regular;
            else if (v && *v > 400 && *v <= 600)
                style.fontWeight = ui::FontWeight::semibold;
            else if (w == "bold" || (v && *v > 600 && *v <= 900))
                style.fontWeight = ui::FontWeight::bold;
            else
                return bad("\"normal\", \"bold\" or 100 to 900");
        } else if (key == "textAlign") {
            // Only exact, case-sensitive names count; a non-text value becomes empty and is
            // refused.
            std::string a = s.type == Scalar::Type::string ? s.text : std::string();
            if (a == "auto")
                style.textAlign = ui::TextAlignment::natural;
            else if (a == "left")
                style.textAlign = ui::TextAlignment::left;
            else if (a == "center")
                style.textAlign = ui::TextAlignment::center;
            else if (a == "right")
                style.textAlign = ui::TextAlignment::right;
            else if (a == "justify")
                style.textAlign = ui::TextAlignment::justified;
            else
                return bad("\"auto\", \"left\", \"center\", \"right\" or \"justify\"");
        } else if (key == "padding") {
            auto v = numberIn(0, 10000);
            if (!v)
                return bad("a number from 0 to 10000");
            style.padding = *v;
        } else if (key == "margin") {
            auto v = numberIn(-10000, 10000);
            if (!v)
                return bad("a number from -10000 to 10000");
            style.margin = *v;
        } else if (key == "height") {
            auto v = numberIn(0, 1e6);
            if (!v)
                return bad("a number from 0 to 1000000");
            style.height = v;
        } else if (key == "flex") {
            auto v = numberIn(0, 1e6);
            if (!v)
                return bad("a number (1: the height left in its column)");
            // Any flex from 0 to 1e6 is accepted, but only whether it is above zero is kept.
            style.flex = *v > 0;
        }
        // Other keys are not styles of this host; they are ignored, as the platform ignores unknown ones.
    }

    std::vector<std::string>* m_warnings;
    std::vector<RenderNode> m_nodes;
    std::string m_error;
    std::string m_key;
    int m_depth = 0;
    int m_field = 0;
    int m_styleLeft = 0;
};
} // namespace

const char* RenderNode::typeName() const {
    switch (kind) {
    case Kind::view:
        return "View";
    case Kind::text:
    case Kind::plainText:
        return "Text";
    case Kind::safeArea:
        return "SafeAreaView";
    }
    return "View";
}

// Lists the styles that are set, in a fixed order and separated by commas. Padding and margin show
// only when they are not zero, and a style with nothing set reads "none".
std::string RenderStyle::describe() const {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (backgroundColor)
        add("backgroundColor " + hex(*backgroundColor));
    if (color)
        add("color " + hex(*color));
    if (fontSize)
        add("fontSize " + shortNumber(*fontSize));
    if (fontWeight)
        add(std::string("fontWeight ") + (*fontWeight == ui::FontWeight::bold       ? "bold"
                                          : *fontWeight == ui::FontWeight::semibold ? "600"
                                                                                    : "normal"));
    if (textAlign) {
        // The names are picked by the alignment's numeric value, in the order auto, left, center,
        // right, justify.
        const char* names[] = {"auto", "left", "center", "right", "justify"};
        add(std::string("textAlign ") + names[static_cast<int>(*textAlign)]);
    }
    if (padding != 0)
        add("padding " + shortNumber(padding));
    if (margin != 0)
        add("margin " + shortNumber(margin));
    if (height)
        add("height " + shortNumber(*height));
    if (flex)
        add("flex 1");
    return out.empty() ? "none" : out;
}

// Accepts #RGB, #RGBA, #RRGGBB, #RRGGBBAA, "transparent", rgb(r, g, b), rgba(r, g, b, a), or a
// name made only of letters. The word forms are matched after lowercasing; anything else gives
// nothing.
std::optional<ui::Color> RenderTree::parseColor(std::string_view given) {
    const std::string text = trimmed(given);
    if (text.empty())
        return std::nullopt;
    if (text[0] == '#') {
        std::vector<int> digits;
        for (std::size_t i = 1; i < text.size(); ++i) {
            auto d = hexDigit(text[i]);
            if (!d)
                return std::nullopt;
            digits.push_back(*d);
        }
        std::vector<double> parts;
        // Short forms repeat each digit, which is d*17: "#F80" gives 255, 136 and 0, each divided
        // by 255.
        if (digits.size() == 3 || digits.size() == 4) {
            for (int d : digits)
                parts.push_back((d * 17) / 255.0);
        } else if (digits.size() == 6 || digits.size() == 8) {
            for (std::size_t i = 0; i < digits.size(); i += 2)
                parts.push_back((digits[i] * 16 + digits[i + 1]) / 255.0);
        } else {
            return std::nullopt;
        }
        // A fourth part is alpha; without one the colour is opaque.
        return ui::Color(parts[0], parts[1], parts[2], parts.size() == 4 ? parts[3] : 1.0);
    }
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "transparent")
        return ui::Color::clear();
    const bool rgba = lower.rfind("rgba(", 0) == 0;
    if (rgba || lower.rfind("rgb(", 0) == 0) {
        if (lower.back() != ')')
            return std::nullopt;
        // Drops the "rgb(" or "rgba(" prefix and the closing parenthesis.
        const std::string inner = lower.substr(rgba ? 5 : 4, lower.size() - (rgba ? 6 : 5));
        std::vector<double> parts;
        std::size_t at = 0;
        // Splits on commas. Each part is trimmed and must read as a number, so an empty part, as
        // in "rgb(1,,2)", fails.
        while (at <= inner.size()) {
            auto comma = inner.find(',', at);
            auto part = number(
                trimmed(inner.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
            if (!part)
                return std::nullopt;
            parts.push_back(*part);
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
        // Channels must be 0–255 and alpha 0–1: "rgba(30, 62, 79, 0.5)" gives 30/255, 62/255,
        // 79/255 and alpha 0.5.
        if (parts.size() != (rgba ? 4u : 3u))
            return std::nullopt;
        for (int i = 0; i < 3; ++i)
            if (parts[i] < 0 || parts[i] > 255)
                return std::nullopt;
        if (rgba && (parts[3] < 0 || parts[3] > 1))
            return std::nullopt;
        return ui::Color(parts[0] / 255, parts[1] / 255, parts[2] / 255, rgba ? parts[3] : 1.0);
    }
    // Names only: the storyboard forms that Color reads otherwise (lists, objects) are not script styles.
    for (char c : lower)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return std::nullopt;
    return ui::Color::fromJson(nlohmann::json(lower));
}

// error and warnings may be null. On failure the tree is absent, and error holds the reader's
// first message or a general one.
std::optional<RenderTree> RenderTree::parse(std::string_view flat, std::string* error,
                                            std::vector<std::string>* warnings) {
    FlatReader reader(warnings);
    // A node takes at least 19 bytes of the list ("0,-1,null,null,0,0,"): room for all of them at once.
    reader.reserve(flat.size() / 19 + 1);
    // Parsing stops at the first handler method that returns false; finish then checks that the
    // last node is complete.
    const bool parsed = nlohmann::json::sax_parse(flat.begin(), flat.end(), &reader);
    if (!parsed || !reader.finish()) {
        if (error)
            *error = reader.error().empty() ? "not a flat list of nodes" : reader.error();
        return std::nullopt;
    }
    RenderTree tree;
    tree.nodes = reader.takeNodes();
    return tree;
}

} // namespace js
