#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace js {

// Conversions between script values and native ones. Script thread only (they take a live context).
class ScriptValue {
public:
    // A script string from UTF-8 text; embedded NULs and invalid bytes are kept as U+0000 and U+FFFD.
    static JSStringRef createString(std::string_view utf8);
    static std::string toUtf8(JSStringRef string);
    static JSValueRef makeString(JSContextRef ctx, std::string_view utf8);
    static JSValueRef makeString(JSContextRef ctx, const std::string& utf8);
    // The value's text as String(value) gives it; "" when that throws.
    static std::string toString(JSContextRef ctx, JSValueRef value);

    // undefined and null give null; absent when the value has no JSON form (a cycle, a function).
    static std::optional<nlohmann::json> toJson(JSContextRef ctx, JSValueRef value);
    static JSValueRef fromJson(JSContextRef ctx, const nlohmann::json& value);

    // A value the scripts receive as the text `prefix` followed by the Base64 of `bytes` (standard
    // alphabet, padded, no line breaks): for large answers such as a file's data URL. The bytes travel
    // as they are, and the script thread makes the text with the engine's own encoder, so no native
    // copy of the text is made. Any thread.
    static nlohmann::json base64Text(std::string prefix, std::vector<std::uint8_t> bytes);
    // Takes the prefix and the bytes out of such a value; absent (and the value untouched) for any
    // other. Any thread.
    static std::optional<std::pair<std::string, std::vector<std::uint8_t>>>
    takeBase64Text(nlohmann::json& value);

    static JSValueRef property(JSContextRef ctx, JSObjectRef object, const char* name);
    static void setProperty(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value,
                            JSPropertyAttributes attributes = kJSPropertyAttributeNone);
    // What kind of value this is, as a script error names it: "text", "number", "a list", ...
    static std::string kindName(JSContextRef ctx, JSValueRef value);
};

} // namespace js
