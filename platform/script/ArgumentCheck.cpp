/*
 * Checks a script's arguments to a native method against the method's declared signature and
 * converts them to JSON for a MethodCall, or returns the text of the refusal. kindText gives the
 * noun phrase used in those messages. checkArguments walks the declared arguments in order, so the
 * first argument that fails decides the message.
 */
#include "platform/script/ArgumentCheck.h"

#include "platform/script/ScriptValue.h"

#include <cmath>

namespace js {

namespace {
// Gives the phrase that follows "must be" in a wrong-kind message; the return after the switch
// covers a Kind value outside the listed enumerators.
const char* kindText(ArgumentType::Kind kind) {
    switch (kind) {
    case ArgumentType::Kind::text:
        return "text";
    case ArgumentType::Kind::number:
        return "a number";
    case ArgumentType::Kind::flag:
        return "a flag";
    case ArgumentType::Kind::dictionary:
        return "a dictionary";
    case ArgumentType::Kind::list:
        return "a list";
    case ArgumentType::Kind::any:
        return "a value";
    }
    return "a value";
}
} // namespace

std::variant<MethodCall, std::string> checkArguments(JSContextRef ctx, const MethodSignature& method,
                                                     const std::vector<JSValueRef>& given) {
    // Too many arguments is refused before any is examined. Too few is not refused here, because
    // missing ones are read as undefined below. For example, a two-argument method given three
    // answers "takes 2 arguments, got 3".
    if (given.size() > method.arguments.size()) {
        return std::string("takes " + std::to_string(method.arguments.size()) + " argument" +
                           (method.arguments.size() == 1 ? "" : "s") + ", got " +
                           std::to_string(given.size()));
    }
    MethodCall call;
    // Walks the declared list, not the given one, so each declared slot either ends the check or
    // adds exactly one entry to call.arguments, in order.
    for (std::size_t i = 0; i < method.arguments.size(); ++i) {
        const auto& declared = method.arguments[i];
        // An argument the script left out is read as undefined, so it passes only when declared
        // optional.
        JSValueRef value = i < given.size() ? given[i] : JSValueMakeUndefined(ctx);
        // The message is built only on failure. It names the 1-based position and the declared
        // name, e.g. "argument 2 (count) must be a number or null, got " followed by ScriptValue's
        // kind name for the value.
        auto wrongKind = [&] {
            return std::string("argument " + std::to_string(i + 1) + " (" + declared.name + ") must be " +
                               kindText(declared.kind) + (declared.optional ? " or null" : "") + ", got " +
                               ScriptValue::kindName(ctx, value));
        };
        // Null and undefined both mean absent. An optional argument that is absent becomes a null
        // entry and skips the kind and conversion checks.
        if (JSValueIsUndefined(ctx, value) || JSValueIsNull(ctx, value)) {
            if (!declared.optional)
                return wrongKind();
            call.arguments.emplace_back(nullptr);
            continue;
        }
        bool fits = false;
        switch (declared.kind) {
        case ArgumentType::Kind::text:
            fits = JSValueIsString(ctx, value);
            break;
        case ArgumentType::Kind::number:
            fits = JSValueIsNumber(ctx, value);
            break;
        case ArgumentType::Kind::flag:
            fits = JSValueIsBoolean(ctx, value);
            break;
        case ArgumentType::Kind::dictionary:
            // Arrays and functions are JavaScript objects too, so they are excluded explicitly to
            // leave only plain objects.
            fits = JSValueIsObject(ctx, value) && !JSValueIsArray(ctx, value) &&
                   !JSObjectIsFunction(ctx, JSValueToObject(ctx, value, nullptr));
            break;
        case ArgumentType::Kind::list:
            fits = JSValueIsArray(ctx, value);
            break;
        case ArgumentType::Kind::any:
            fits = true;
            break;
        }
        if (!fits)
            return wrongKind();
        // Conversion runs after the kind check, so this failure means the value has the right kind
        // but ScriptValue::toJson gives it no plain-data form.
        auto converted = ScriptValue::toJson(ctx, value);
        if (!converted)
            return std::string("argument " + std::to_string(i + 1) + " (" + declared.name +
                               ") has no plain-data form");
        // Checked on the original value: NaN and the infinities count as numbers to JavaScriptCore
        // and pass the kind check, so they are refused here.
        if (declared.kind == ArgumentType::Kind::number &&
            !std::isfinite(JSValueToNumber(ctx, value, nullptr)))
            return std::string("argument " + std::to_string(i + 1) + " (" + declared.name +
                               ") must be a finite number");
        call.arguments.push_back(std::move(*converted));
    }

    return call;
}

} // namespace js
