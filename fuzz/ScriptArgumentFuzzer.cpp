// What a native module receives from a script: any script value (the input is a script expression)
// converts to plain data or is refused, never crashes; plain data handed back to the script converts to
// the same data again; the declared-type casts of a method's arguments take any converted value.
#include "fuzz/FuzzCheck.h"
#include "platform/script/MethodRecord.h"
#include "platform/script/ScriptValue.h"

#include <cstdint>
#include <string>

// Exported by the engine without a public header.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef ctx, void* context);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* context);
}

namespace {
JSGlobalContextRef context() {
    static JSGlobalContextRef ctx = [] {
        JSContextGroupRef group = JSContextGroupCreate();
        // A script that loops forever is the script's business, not the conversion's.
        JSContextGroupSetExecutionTimeLimit(group, 0.05, nullptr, nullptr);
        return JSGlobalContextCreateInGroup(group, nullptr);
    }();
    return ctx;
}

std::string text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <typename T> void cast(js::MethodCall& call) {
    (void)js::detail::ArgumentCast<T>::get(call, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JSGlobalContextRef ctx = context();
    std::string source = "(" + std::string(reinterpret_cast<const char*>(data), size) + "\n)";
    JSStringRef script = js::ScriptValue::createString(source);
    JSValueRef exception = nullptr;
    JSValueRef value = JSEvaluateScript(ctx, script, nullptr, nullptr, 1, &exception);
    JSStringRelease(script);
    if (!value)
        return 0;

    auto converted = js::ScriptValue::toJson(ctx, value);
    (void)js::ScriptValue::kindName(ctx, value);
    (void)js::ScriptValue::toString(ctx, value);
    if (!converted)
        return 0;
    auto back = js::ScriptValue::fromJson(ctx, *converted);
    auto again = js::ScriptValue::toJson(ctx, back);
    FUZZ_CHECK(again.has_value(), text(*converted));
    FUZZ_CHECK(text(*again) == text(*converted), text(*converted) + " came back as " + text(*again));

    js::MethodCall call;
    call.arguments.push_back(*converted);
    cast<std::string>(call);
    cast<std::optional<std::string>>(call);
    cast<double>(call);
    cast<bool>(call);
    cast<nlohmann::json>(call);
    cast<std::optional<nlohmann::json>>(call);
    // Collected now and then rather than for every input: a collection costs more than the conversion.
    static unsigned runs = 0;
    if (++runs % 256 == 0)
        JSGarbageCollect(ctx);
    return 0;
}
