/*
 * Converts between JavaScriptCore values and native UTF-8 strings and nlohmann::json. Every
 * JSStringRef made here is released before returning, except the one createString hands back.
 * UTF-8 becomes UTF-16 through createString, which never fails, while makeString takes a one-byte
 * path for plain ASCII. Null, booleans, numbers and strings cross as single values, and other JSON
 * crosses as JSON text. A binary value with a private subtype carries bytes that are to become
 * Base64 text: base64Text builds it and takeBase64Text removes it.
 */
#include "platform/script/ScriptValue.h"

#include <vector>

namespace js {

JSStringRef ScriptValue::createString(std::string_view utf8) {
    std::vector<JSChar> units;
    // A UTF-8 text never needs more UTF-16 units than it has bytes: four bytes make at most two
    // units, and an invalid byte makes one. So this reserve is never outgrown.
    units.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        unsigned c = *p;
        unsigned code = 0xFFFD;
        int extra = 0;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            extra = 3;
        } else {
            ++p;
            units.push_back(0xFFFD);
            continue;
        }
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i) {
            // A short sequence stops at the first byte that is not 10xxxxxx, without consuming it,
            // so that byte starts the next character.
            if (p >= end || (*p & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (*p & 0x3F);
            ++p;
        }
        if (!valid || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        // A code point above the BMP becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<JSChar>(0xD800 + (code >> 10)));
            units.push_back(static_cast<JSChar>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<JSChar>(code));
        }
    }
    return JSStringCreateWithCharacters(units.data(), units.size());
}

std::string ScriptValue::toUtf8(JSStringRef string) {
    size_t capacity = JSStringGetMaximumUTF8CStringSize(string);
    std::string out(capacity, '\0');
    size_t written = JSStringGetUTF8CString(string, out.data(), capacity);
    // Both the maximum size and the written count include the terminating NUL, so one byte is
    // taken off; a count of 0 gives an empty string.
    out.resize(written > 0 ? written - 1 : 0);
    return out;
}

namespace {
// ASCII without NUL bytes: the engine's UTF-8 reader then keeps the text as a one-byte string.
bool isPlainAscii(std::string_view text) {
    // ORs every byte together, so one test of bit 7 covers the whole text.
    unsigned char high = 0;
    bool nul = false;
    for (unsigned char c : text) {
        high |= c;
        nul |= c == 0;
    }
    return !(high & 0x80) && !nul;
}
} // namespace

JSValueRef ScriptValue::makeString(JSContextRef ctx, const std::string& utf8) {
    // Large answers (a file as a data URL) are mostly ASCII: skip the two-byte copy for them.
    if (!isPlainAscii(utf8))
        return makeString(ctx, std::string_view(utf8));
    // JSStringCreateWithUTF8CString stops at the first NUL, which is why text containing a NUL
    // took the other overload.
    JSStringRef s = JSStringCreateWithUTF8CString(utf8.c_str());
    JSValueRef value = JSValueMakeString(ctx, s);
    JSStringRelease(s);
    return value;
}

JSValueRef ScriptValue::makeString(JSContextRef ctx, std::string_view utf8) {
    JSStringRef s = createString(utf8);
    JSValueRef value = JSValueMakeString(ctx, s);
    JSStringRelease(s);
    return value;
}

std::string ScriptValue::toString(JSContextRef ctx, JSValueRef value) {
    JSValueRef exception = nullptr;
    JSStringRef s = JSValueToStringCopy(ctx, value, &exception);
    if (!s)
        return {};
    std::string out = toUtf8(s);
    JSStringRelease(s);
    return out;
}

// Strings and booleans skip JSON text. Everything else, numbers included, is written by the
// engine's JSON serializer and parsed back, so NaN comes out as null and a Date as its ISO text.
std::optional<nlohmann::json> ScriptValue::toJson(JSContextRef ctx, JSValueRef value) {
    if (JSValueIsUndefined(ctx, value) || JSValueIsNull(ctx, value))
        return nlohmann::json();
    if (JSValueIsString(ctx, value))
        return nlohmann::json(toString(ctx, value));
    if (JSValueIsBoolean(ctx, value))
        return nlohmann::json(JSValueToBoolean(ctx, value));
    JSValueRef exception = nullptr;
    JSStringRef text = JSValueCreateJSONString(ctx, value, 0, &exception);
    if (!text)
        return std::nullopt;
    // With exceptions off, text that does not parse gives a discarded value instead of throwing.
    auto parsed = nlohmann::json::parse(toUtf8(text), nullptr, false);
    JSStringRelease(text);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

JSValueRef ScriptValue::fromJson(JSContextRef ctx, const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        return JSValueMakeNull(ctx);
    case nlohmann::json::value_t::boolean:
        return JSValueMakeBoolean(ctx, value.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return JSValueMakeNumber(ctx, value.get<double>());
    case nlohmann::json::value_t::string:
        return makeString(ctx, value.get_ref<const std::string&>());
    default: {
        // The replace handler writes invalid UTF-8 inside strings as U+FFFD rather than throwing;
        // if the engine cannot parse the text, the answer is null.
        JSStringRef text = createString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        JSValueRef result = JSValueMakeFromJSONString(ctx, text);
        JSStringRelease(text);
        return result ? result : JSValueMakeNull(ctx);
    }
    }
}

namespace {
// Binary values come only from native code (JSON text has none), so this form cannot be script data.
constexpr std::uint64_t base64TextSubtype = 0x6236; // "b6"
} // namespace

nlohmann::json ScriptValue::base64Text(std::string prefix, std::vector<std::uint8_t> bytes) {
    return {{"prefix", std::move(prefix)},
            {"base64", nlohmann::json::binary(std::move(bytes), base64TextSubtype)}};
}

std::optional<std::pair<std::string, std::vector<std::uint8_t>>>
ScriptValue::takeBase64Text(nlohmann::json& value) {
    if (!value.is_object() || value.size() != 2)
        return std::nullopt;
    auto prefix = value.find("prefix");
    auto bytes = value.find("base64");
    if (prefix == value.end() || !prefix->is_string() || bytes == value.end() || !bytes->is_binary() ||
        !bytes->get_binary().has_subtype() || bytes->get_binary().subtype() != base64TextSubtype)
        return std::nullopt;
    std::pair<std::string, std::vector<std::uint8_t>> taken{std::move(prefix->get_ref<std::string&>()),
                                                            std::move(bytes->get_binary())};
    // After the move, the value becomes a plain null rather than an object holding moved-from
    // members.
    value = nullptr;
    return taken;
}

JSValueRef ScriptValue::property(JSContextRef ctx, JSObjectRef object, const char* name) {
    JSStringRef key = JSStringCreateWithUTF8CString(name);
    JSValueRef value = JSObjectGetProperty(ctx, object, key, nullptr);
    JSStringRelease(key);
    // JSObjectGetProperty answers NULL when a getter throws; that case, like a missing property,
    // becomes undefined.
    return value ? value : JSValueMakeUndefined(ctx);
}

void ScriptValue::setProperty(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value,
                              JSPropertyAttributes attributes) {
    JSStringRef key = JSStringCreateWithUTF8CString(name);
    JSObjectSetProperty(ctx, object, key, value, attributes, nullptr);
    JSStringRelease(key);
}

std::string ScriptValue::kindName(JSContextRef ctx, JSValueRef value) {
    switch (JSValueGetType(ctx, value)) {
    case kJSTypeUndefined:
        return "undefined";
    case kJSTypeNull:
        return "null";
    case kJSTypeBoolean:
        return "a flag";
    case kJSTypeNumber:
        return "a number";
    case kJSTypeString:
        return "text";
    case kJSTypeSymbol:
        return "a symbol";
    default:
        break;
    }
    // Objects are told apart after the primitive types: arrays first, then functions; any other
    // object, a Date included, is "a dictionary".
    if (JSValueIsArray(ctx, value))
        return "a list";
    if (JSObjectIsFunction(ctx, JSValueToObject(ctx, value, nullptr)))
        return "a function";
    return "a dictionary";
}

} // namespace js
