#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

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

    static JSValueRef property(JSContextRef ctx, JSObjectRef object, const char* name);
    static void setProperty(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value,
                            JSPropertyAttributes attributes = kJSPropertyAttributeNone);
    // What kind of value this is, as a script error names it: "text", "number", "a list", ...
    static std::string kindName(JSContextRef ctx, JSValueRef value);
};

} // namespace js
