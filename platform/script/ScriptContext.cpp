/*
 * Runs one script engine context for a bridge: it makes the context group with a watchdog,
 * installs a host object of native functions for logging, timers, module calls, rendering and
 * blobs, runs the tree flattener and prelude scripts, and keeps the emit, press and shown hooks
 * the prelude returns. Module calls are checked, then run at once or queued on the module's queue;
 * a promise's resolve and reject functions stay protected under an id until settle runs one.
 * Timers live in a map by id and are posted to the script loop. Rendering parses the flat tree
 * here and hands it to the main thread. Every value held across calls is protected and released in
 * the destructor.
 */
#include "platform/script/ScriptContext.h"

#include "platform/script/ArgumentCheck.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/ConsoleLog.h"
#include "platform/log/Log.h"
#include "platform/script/BlobStore.h"
#include "platform/script/EnginePrivate.h"
#include "platform/script/RenderTree.h"
#include "platform/script/RootView.h"
#include "platform/script/ScriptPrelude.h"
#include "platform/script/ScriptValue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace js {

namespace {
// Seconds between the watchdog's looks at a running script.
constexpr double watchdogPeriod = 0.05;

// Once the watchdog's period has passed, the engine would otherwise interrupt the script thread with a
// signal about every millisecond until the script reaches its next check, and a large bundle is
// parsed without any: thousands of signals and thread switches per load, a cost that comes and goes
// with the machine's load. Checks that poll need no signals. The engine reads its options once, at its
// first use (setting one after that crashes); its setter would read them all now, at start-up, so the
// option goes through the environment, where the engine finds it when it starts. A value the user set
// is kept.
[[maybe_unused]] const bool pollingTraps = ::setenv("JSC_usePollingTraps", "true", 0) == 0;

// A single log category for the bridge's messages.
const oslog::Log& log() {
    static const oslog::Log l("platform.script", "Bridge");
    return l;
}

// Each host function object carries a heap HostFunction as its private data; an object without one
// returns undefined. The this argument is not passed on.
JSValueRef callHostFunction(JSContextRef ctx, JSObjectRef function, JSObjectRef, std::size_t argc,
                            const JSValueRef argv[], JSValueRef* exception) {
    auto* fn = static_cast<ScriptContext::HostFunction*>(JSObjectGetPrivate(function));
    if (!fn)
        return JSValueMakeUndefined(ctx);
    return (*fn)(ctx, argc, argv, exception);
}

// Runs when the engine collects the function object and frees the HostFunction that makeFunction
// allocated.
void finalizeHostFunction(JSObjectRef object) {
    delete static_cast<ScriptContext::HostFunction*>(JSObjectGetPrivate(object));
}

// The class is made once, on first use, and kept for the whole process.
JSClassRef hostFunctionClass() {
    static JSClassRef cls = [] {
        JSClassDefinition def = kJSClassDefinitionEmpty;
        def.className = "HostFunction";
        def.callAsFunction = callHostFunction;
        def.finalize = finalizeHostFunction;
        return JSClassCreate(&def);
    }();
    return cls;
}

// ASCII takes the engine's compact 8-bit strings; anything else goes through our UTF-8 reader. A
// source followed by a NUL byte is handed over without a copy.
JSStringRef sourceString(const std::uint8_t* source, std::size_t size, bool nulTerminated) {
    // A NUL byte counts as not ASCII, because the C-string path would stop at the first NUL; such
    // a source goes through createString with its full size.
    bool ascii = std::all_of(source, source + size, [](std::uint8_t c) { return c != 0 && c < 0x80; });
    if (ascii && nulTerminated)
        return JSStringCreateWithUTF8CString(reinterpret_cast<const char*>(source));
    if (ascii) {
        // Copied only to get the terminating NUL that the source lacks.
        std::string text(reinterpret_cast<const char*>(source), size);
        return JSStringCreateWithUTF8CString(text.c_str());
    }
    return ScriptValue::createString(std::string_view(reinterpret_cast<const char*>(source), size));
}

// Anything that is not an array gives no items; otherwise the items are read by index up to
// length.
std::vector<JSValueRef> listItems(JSContextRef ctx, JSValueRef list) {
    std::vector<JSValueRef> items;
    if (!JSValueIsArray(ctx, list))
        return items;
    JSObjectRef object = JSValueToObject(ctx, list, nullptr);
    double length = JSValueToNumber(ctx, ScriptValue::property(ctx, object, "length"), nullptr);
    for (unsigned i = 0; i < static_cast<unsigned>(length); ++i)
        items.push_back(JSObjectGetPropertyAtIndex(ctx, object, i, nullptr));
    return items;
}

} // namespace

// The stop request is the bridge's; once it is due, returning true ends the running script.
bool ScriptContext::shouldTerminate(JSContextRef ctx, void* stopRequest) {
    if (static_cast<const Bridge::StopRequest*>(stopRequest)->isDue())
        return true;
    // The engine asks only once per limit; setting the limit again keeps it asking while this runs.
    JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(ctx), watchdogPeriod, shouldTerminate, stopRequest);
    return false;
}

// The object owns the heap HostFunction from here on; finalizeHostFunction deletes it.
JSObjectRef ScriptContext::makeFunction(JSContextRef ctx, HostFunction function) {
    return JSObjectMake(ctx, hostFunctionClass(), new HostFunction(std::move(function)));
}

// The limit is set before the context exists, so the flattener and prelude scripts that
// installGlobals runs are already watched.
ScriptContext::ScriptContext(Bridge& bridge, Bridge::Generation generation,
                             std::vector<Bridge::ModuleSlot> slots)
    : m_bridge(bridge), m_generation(generation), m_slots(std::move(slots)) {
    m_group = JSContextGroupCreate();
    // The watchdog lets reload and invalidate stop a script that never returns.
    JSContextGroupSetExecutionTimeLimit(m_group, watchdogPeriod, shouldTerminate, &m_bridge.m_terminate);
    m_ctx = JSGlobalContextCreateInGroup(m_group, nullptr);
    installGlobals();
}

// Pending loop timers are cancelled and every protected value is released before the context, and
// then its group, are released.
ScriptContext::~ScriptContext() {
    for (auto& [id, timer] : m_timers) {
        m_bridge.m_loop->cancel(timer.loopTimer);
        JSValueUnprotect(m_ctx, timer.function);
        JSValueUnprotect(m_ctx, timer.arguments);
    }
    for (auto& [id, promise] : m_promises) {
        JSValueUnprotect(m_ctx, promise.resolve);
        JSValueUnprotect(m_ctx, promise.reject);
    }
    if (m_emit)
        JSValueUnprotect(m_ctx, m_emit);
    if (m_press)
        JSValueUnprotect(m_ctx, m_press);
    if (m_shown)
        JSValueUnprotect(m_ctx, m_shown);
    if (m_base64Text)
        JSValueUnprotect(m_ctx, m_base64Text);
    JSGlobalContextRelease(m_ctx);
    JSContextGroupRelease(m_group);
}

// All native functions go on one host object, which the prelude gets as its first argument.
void ScriptContext::installGlobals() {
    JSContextRef ctx = m_ctx;
    JSObjectRef host = JSObjectMake(ctx, nullptr, nullptr);
    auto define = [&](const char* name, HostFunction fn) {
        ScriptValue::setProperty(ctx, host, name, makeFunction(ctx, std::move(fn)));
    };

    // Every message goes to the console; only warn and error also go to the system log, at the
    // default and error levels.
    define("log", [](JSContextRef c, std::size_t argc, const JSValueRef argv[], JSValueRef*) {
        std::string level = argc > 0 ? ScriptValue::toString(c, argv[0]) : "log";
        std::string text = argc > 1 ? ScriptValue::toString(c, argv[1]) : "";
        oslog::consoleLog("%@", text);
        if (level == "warn" || level == "error")
            log().log(level == "warn" ? oslog::Level::defaultLevel : oslog::Level::error,
                      "console.%{public}@: %@", level, text);
        return JSValueMakeUndefined(c);
    });
    define("setTimer", [this](JSContextRef, std::size_t argc, const JSValueRef argv[], JSValueRef*) {
        return setTimer(argc, argv);
    });
    define("clearTimer", [this](JSContextRef c, std::size_t argc, const JSValueRef argv[], JSValueRef*) {
        // The id comes back as the number setTimer returned; an unknown id is ignored.
        if (argc > 0)
            clearTimer(static_cast<std::uint64_t>(JSValueToNumber(c, argv[0], nullptr)));
        return JSValueMakeUndefined(c);
    });
    define("call", [this](JSContextRef, std::size_t argc, const JSValueRef argv[], JSValueRef* exception) {
        return callModule(argc, argv, exception);
    });
    define("listen", [this](JSContextRef c, std::size_t argc, const JSValueRef argv[], JSValueRef*) {
        // Needs three arguments: two strings and a listener count; with fewer nothing happens.
        if (argc >= 3)
            m_bridge.listenerCountChanged(ScriptValue::toString(c, argv[0]),
                                          ScriptValue::toString(c, argv[1]),
                                          static_cast<int>(JSValueToNumber(c, argv[2], nullptr)));
        return JSValueMakeUndefined(c);
    });
    // Arguments: root tag (0 if missing), flat tree text ("[]" if missing) and serial; a serial
    // that is not a finite positive number becomes 0, which the root view never reports as shown.
    define("render", [this](JSContextRef c, std::size_t argc, const JSValueRef argv[], JSValueRef*) {
        const int rootTag = argc > 0 ? static_cast<int>(JSValueToNumber(c, argv[0], nullptr)) : 0;
        const double serial = argc > 2 ? JSValueToNumber(c, argv[2], nullptr) : 0;
        std::string flatText = argc > 1 ? ScriptValue::toString(c, argv[1]) : std::string("[]");
        render(rootTag, flatText,
               std::isfinite(serial) && serial > 0 ? static_cast<std::uint64_t>(serial) : 0);
        return JSValueMakeUndefined(c);
    });
    define("blobCreate", [this](JSContextRef, std::size_t argc, const JSValueRef argv[],
                                JSValueRef* exception) { return blobCreate(argc, argv, exception); });
    define("blobRead", [this](JSContextRef, std::size_t argc, const JSValueRef argv[], JSValueRef*) {
        return blobRead(argc, argv);
    });
    define("blobLength", [this](JSContextRef c, std::size_t argc, const JSValueRef argv[], JSValueRef*) {
        auto* store = blobStore();
        if (!store || argc < 1)
            return JSValueMakeUndefined(c);
        // Resolves the whole blob (offset 0, no length) to report its size; an unknown id gives
        // undefined.
        auto bytes = store->resolve(ScriptValue::toString(c, argv[0]), 0, std::nullopt);
        return bytes ? JSValueMakeNumber(c, static_cast<double>(bytes->size())) : JSValueMakeUndefined(c);
    });
    define("blobRelease", [this](JSContextRef c, std::size_t argc, const JSValueRef argv[], JSValueRef*) {
        if (auto* store = blobStore(); store && argc > 0)
            store->remove(ScriptValue::toString(c, argv[0]));
        return JSValueMakeUndefined(c);
    });

    // Modules and methods are listed in slot order, so the indices the script passes to call are
    // the same indices callModule uses in m_slots.
    nlohmann::json config{{"modules", nlohmann::json::array()}};
    for (const auto& slot : m_slots) {
        nlohmann::json methods = nlohmann::json::array();
        for (const auto& m : slot.info->methods)
            methods.push_back({{"name", m.jsName},
                               {"kind", m.isSync      ? "sync"
                                        : m.isPromise ? "promise"
                                                      : "async"}});
        config["modules"].push_back(
            {{"name", slot.info->moduleClass.name},
             {"constants", slot.constants.is_object() ? slot.constants : nlohmann::json::object()},
             {"methods", methods}});
    }

    {
        // The flattener evaluates to a maker function, called with JSON.stringify and
        // Array.isArray as they are now, before any bundle has run.
        JSStringRef source = ScriptValue::createString(renderTreeFlattener());
        JSValueRef exception = nullptr;
        JSValueRef maker = JSEvaluateScript(ctx, source, nullptr, nullptr, 1, &exception);
        JSStringRelease(source);
        JSObjectRef global = JSContextGetGlobalObject(ctx);
        JSValueRef json = ScriptValue::property(ctx, global, "JSON");
        JSValueRef array = ScriptValue::property(ctx, global, "Array");
        JSValueRef args[] = {ScriptValue::property(ctx, JSValueToObject(ctx, json, nullptr), "stringify"),
                             ScriptValue::property(ctx, JSValueToObject(ctx, array, nullptr), "isArray")};
        JSValueRef flatten = maker && !exception
                                 ? JSObjectCallAsFunction(ctx, JSValueToObject(ctx, maker, nullptr), nullptr,
                                                          2, args, &exception)
                                 : nullptr;
        // When a stop was requested, setup just returns, leaving the hooks null, so emit and
        // callHook do nothing; any other failure is fatal.
        if ((!flatten || exception) && m_bridge.m_terminate)
            return;
        if (!flatten || exception)
            fnd::fatalError("the script host's tree flattener does not run: " +
                            ScriptValue::toString(ctx, exception));
        ScriptValue::setProperty(ctx, host, "flatten", flatten);
    }

    JSStringRef preludeSource = ScriptValue::createString(scriptPrelude());
    JSStringRef preludeUrl = JSStringCreateWithUTF8CString("orvi://prelude.js");
    JSValueRef exception = nullptr;
    // The prelude evaluates to an installer, which is called with the host object and the module
    // config and returns the hooks.
    JSValueRef installer = JSEvaluateScript(ctx, preludeSource, nullptr, preludeUrl, 1, &exception);
    JSStringRelease(preludeSource);
    JSStringRelease(preludeUrl);
    if ((!installer || exception) && m_bridge.m_terminate)
        return;
    if (!installer || exception)
        fnd::fatalError("the script host's prelude does not run: " + ScriptValue::toString(ctx, exception));
    JSValueRef args[] = {host, ScriptValue::fromJson(ctx, config)};
    JSValueRef hooks =
        JSObjectCallAsFunction(ctx, JSValueToObject(ctx, installer, nullptr), nullptr, 2, args, &exception);
    if ((!hooks || exception) && m_bridge.m_terminate)
        return;
    if (!hooks || exception)
        fnd::fatalError("the script host's prelude failed: " + ScriptValue::toString(ctx, exception));
    // The hooks are protected because they are kept as raw references past this call; the
    // destructor releases them.
    JSValueRef emit = ScriptValue::property(ctx, JSValueToObject(ctx, hooks, nullptr), "emit");
    m_emit = JSValueToObject(ctx, emit, nullptr);
    JSValueProtect(ctx, m_emit);
    m_press = JSValueToObject(ctx, ScriptValue::property(ctx, JSValueToObject(ctx, hooks, nullptr), "press"),
                              nullptr);
    JSValueProtect(ctx, m_press);
    m_shown = JSValueToObject(ctx, ScriptValue::property(ctx, JSValueToObject(ctx, hooks, nullptr), "shown"),
                              nullptr);
    JSValueProtect(ctx, m_shown);

    // The engine's own Base64 encoder, taken before any bundle runs (a bundle may replace it).
    JSStringRef encoderSource = JSStringCreateWithUTF8CString(
        "(function (toBase64) { return typeof toBase64 !== 'function' ? null :"
        " function (prefix, bytes) { return prefix + toBase64.call(bytes); }; })"
        "(Uint8Array.prototype.toBase64)");
    // Evaluates to null when Uint8Array.prototype.toBase64 is not a function; then m_base64Text
    // stays null and makeBase64Text always uses the native encoder.
    JSValueRef encoder = JSEvaluateScript(ctx, encoderSource, nullptr, nullptr, 1, nullptr);
    JSStringRelease(encoderSource);
    if (encoder && JSValueIsObject(ctx, encoder)) {
        m_base64Text = JSValueToObject(ctx, encoder, nullptr);
        JSValueProtect(ctx, m_base64Text);
    }

    JSObjectRef onRejection =
        makeFunction(ctx, [this](JSContextRef c, std::size_t argc, const JSValueRef argv[], JSValueRef*) {
            // The engine passes the rejection reason as the second argument.
            reportUncaught(argc > 1 ? argv[1] : JSValueMakeUndefined(c), "Unhandled promise rejection: ");
            return JSValueMakeUndefined(c);
        });
    JSGlobalContextSetUnhandledRejectionCallback(m_ctx, onRejection, nullptr);
}

std::optional<ScriptContext::Failure> ScriptContext::evaluate(const std::uint8_t* source, std::size_t size,
                                                              const std::string& url, bool nulTerminated,
                                                              const std::function<void()>& sourceReady) {
    // Made before sourceReady runs, so the caller learns when the engine's string exists and
    // evaluation is about to begin.
    JSStringRef text = sourceString(source, size, nulTerminated);
    JSStringRef sourceUrl = ScriptValue::createString(url);
    if (sourceReady)
        sourceReady();
    JSValueRef exception = nullptr;
    JSEvaluateScript(m_ctx, text, nullptr, sourceUrl, 1, &exception);
    JSStringRelease(text);
    JSStringRelease(sourceUrl);
    // No result is returned; an exception becomes a Failure that records whether a stop was
    // requested.
    if (!exception)
        return std::nullopt;
    return failureFrom(exception);
}

std::optional<std::string> ScriptContext::syntaxError(const std::uint8_t* source, std::size_t size,
                                                      const std::string& url) {
    JSStringRef text = sourceString(source, size, false);
    JSStringRef sourceUrl = ScriptValue::createString(url);
    JSValueRef exception = nullptr;
    bool ok = JSCheckScriptSyntax(m_ctx, text, sourceUrl, 1, &exception);
    JSStringRelease(text);
    JSStringRelease(sourceUrl);
    if (ok)
        return std::nullopt;
    std::string message = exception ? ScriptValue::toString(m_ctx, exception) : "SyntaxError";
    if (exception && JSValueIsObject(m_ctx, exception)) {
        JSValueRef line = ScriptValue::property(m_ctx, JSValueToObject(m_ctx, exception, nullptr), "line");
        if (JSValueIsNumber(m_ctx, line))
            message +=
                " (line " + std::to_string(static_cast<long>(JSValueToNumber(m_ctx, line, nullptr))) + ")";
    }
    return message;
}

ScriptContext::Failure ScriptContext::failureFrom(JSValueRef thrown) const {
    Failure failure;
    // Read when the failure is built, so a script ended by the watchdog is told apart from one
    // that threw.
    failure.terminated = static_cast<bool>(m_bridge.m_terminate);
    failure.message = ScriptValue::toString(m_ctx, thrown);
    if (JSValueIsObject(m_ctx, thrown)) {
        JSObjectRef object = JSValueToObject(m_ctx, thrown, nullptr);
        JSValueRef name = ScriptValue::property(m_ctx, object, "name");
        if (JSValueIsString(m_ctx, name))
            failure.name = ScriptValue::toString(m_ctx, name);
        JSValueRef stack = ScriptValue::property(m_ctx, object, "stack");
        if (JSValueIsString(m_ctx, stack))
            failure.stack = ScriptValue::toString(m_ctx, stack);
    }
    return failure;
}

void ScriptContext::reportUncaught(JSValueRef thrown, const std::string& prefix) {
    auto failure = failureFrom(thrown);
    // Scripts ended by a requested stop are not reported as errors.
    if (failure.terminated)
        return;
    m_bridge.reportScriptError(prefix + failure.message, StackFrame::parse(failure.stack));
}

// The path is split on dots from the global object; thisObject is the last object read from, so
// "AppRegistry.runApplication" is called with AppRegistry as this. A missing or non-object step
// leads to the "is not a function" report.
std::optional<nlohmann::json> ScriptContext::call(const std::string& path, const nlohmann::json& arguments) {
    JSValueRef target = JSContextGetGlobalObject(m_ctx);
    JSObjectRef thisObject = nullptr;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '.')) {
        if (!JSValueIsObject(m_ctx, target)) {
            target = JSValueMakeUndefined(m_ctx);
            break;
        }
        thisObject = JSValueToObject(m_ctx, target, nullptr);
        target = ScriptValue::property(m_ctx, thisObject, part.c_str());
    }
    JSObjectRef function = JSValueIsObject(m_ctx, target) ? JSValueToObject(m_ctx, target, nullptr) : nullptr;
    if (!function || !JSObjectIsFunction(m_ctx, function)) {
        m_bridge.reportScriptError(path + " is not a function", {});
        return std::nullopt;
    }
    std::vector<JSValueRef> args;
    // Arguments that are not an array mean a call with no arguments.
    if (arguments.is_array()) {
        for (const auto& a : arguments)
            args.push_back(ScriptValue::fromJson(m_ctx, a));
    }
    JSValueRef exception = nullptr;
    JSValueRef result =
        JSObjectCallAsFunction(m_ctx, function, thisObject, args.size(), args.data(), &exception);
    if (exception) {
        reportUncaught(exception);
        return std::nullopt;
    }
    // A result that cannot become JSON is returned as null.
    return ScriptValue::toJson(m_ctx, result).value_or(nullptr);
}

void ScriptContext::emit(const std::string& module, const std::string& event, const nlohmann::json& body) {
    // Does nothing until the prelude's hooks are installed.
    if (!m_emit)
        return;
    JSValueRef args[] = {ScriptValue::makeString(m_ctx, module), ScriptValue::makeString(m_ctx, event),
                         ScriptValue::fromJson(m_ctx, body)};
    JSValueRef exception = nullptr;
    JSObjectCallAsFunction(m_ctx, m_emit, nullptr, 3, args, &exception);
    if (exception)
        reportUncaught(exception);
}

void ScriptContext::render(int rootTag, const std::string& flat, std::uint64_t serial) {
    std::string error;
    std::vector<std::string> warnings;
    auto tree = RenderTree::parse(flat, &error, &warnings);
    // A style value that could not be used is reported on the console, and the rest of the tree is
    // still shown.
    for (const auto& warning : warnings)
        oslog::consoleLog("%@", "AppRegistry.render: " + warning);
    if (!tree) {
        m_bridge.reportScriptError("AppRegistry.render: the tree cannot be shown: " + error, {});
        return;
    }
    // The generation lets a later press be matched to this context; the serial is reported back
    // through shown.
    tree->generation = m_generation;
    tree->serial = serial;
    // Moved, never copied, to the main thread, where its views are made.
    auto shared = std::make_shared<RenderTree>(std::move(*tree));
    // The bridge is held weakly, so a render queued for a bridge that is gone does nothing. The
    // view shows the tree only if the root view with this tag belongs to the same bridge, but
    // didRender is posted either way.
    fnd::DispatchQueue::main()->async([weak = m_bridge.weak_from_this(), rootTag, shared] {
        auto bridge = weak.lock();
        if (!bridge)
            return;
        if (auto view = RootView::forTag(rootTag); view && view->bridge() == bridge)
            view->show(std::move(*shared));
        fnd::NotificationCenter::defaultCenter().post(Bridge::didRenderNotification, bridge.get(),
                                                      {{"rootTag", rootTag}});
    });
}

void ScriptContext::press(int rootTag, std::uint64_t handler) {
    callHook(m_press, rootTag, handler);
}

void ScriptContext::shown(int rootTag, std::uint64_t serial) {
    callHook(m_shown, rootTag, serial);
}

void ScriptContext::callHook(JSObjectRef hook, int rootTag, std::uint64_t value) {
    if (!hook)
        return;
    // Both values go over as numbers, so a value above 2^53 loses precision.
    JSValueRef args[] = {JSValueMakeNumber(m_ctx, rootTag),
                         JSValueMakeNumber(m_ctx, static_cast<double>(value))};
    JSValueRef exception = nullptr;
    JSObjectCallAsFunction(m_ctx, hook, nullptr, 2, args, &exception);
    if (exception)
        reportUncaught(exception);
}

// If the TypeError constructor cannot be called, a plain Error with the same message is used.
JSObjectRef ScriptContext::makeTypeError(const std::string& message) const {
    JSValueRef ctor = ScriptValue::property(m_ctx, JSContextGetGlobalObject(m_ctx), "TypeError");
    JSValueRef args[] = {ScriptValue::makeString(m_ctx, message)};
    JSObjectRef error =
        JSObjectCallAsConstructor(m_ctx, JSValueToObject(m_ctx, ctor, nullptr), 1, args, nullptr);
    return error ? error : JSObjectMakeError(m_ctx, 1, args, nullptr);
}

// Arguments: module index, method index and argument list. Fewer than three or an index out of
// range gives undefined with no exception; arguments that fail checkArguments throw a TypeError
// such as "Module.method: why".
JSValueRef ScriptContext::callModule(std::size_t argc, const JSValueRef argv[], JSValueRef* exception) {
    JSContextRef ctx = m_ctx;
    if (argc < 3)
        return JSValueMakeUndefined(ctx);
    auto moduleIndex = static_cast<std::size_t>(JSValueToNumber(ctx, argv[0], nullptr));
    auto methodIndex = static_cast<std::size_t>(JSValueToNumber(ctx, argv[1], nullptr));
    if (moduleIndex >= m_slots.size() || methodIndex >= m_slots[moduleIndex].info->methods.size())
        return JSValueMakeUndefined(ctx);
    const auto& slot = m_slots[moduleIndex];
    const auto& method = slot.info->methods[methodIndex];
    const std::string label = slot.info->moduleClass.name + "." + method.jsName;
    auto given = listItems(ctx, argv[2]);

    auto refuse = [&](const std::string& why) -> JSValueRef {
        *exception = makeTypeError(label + ": " + why);
        return JSValueMakeUndefined(ctx);
    };
    auto checked = checkArguments(ctx, method, given);
    if (auto* why = std::get_if<std::string>(&checked))
        return refuse(*why);
    MethodCall call = std::move(std::get<MethodCall>(checked));

    auto instance = slot.instance;
    auto record = method.record;
    // A sync method runs on the script thread and its result is returned at once.
    if (method.isSync) {
        auto result = record.invoke(*instance, call);
        return ScriptValue::fromJson(ctx, result);
    }
    JSValueRef promise = JSValueMakeUndefined(ctx);
    if (method.isPromise) {
        JSObjectRef resolve = nullptr;
        JSObjectRef reject = nullptr;
        // resolve and reject stay protected in m_promises until settle runs one of them.
        promise = JSObjectMakeDeferredPromise(ctx, &resolve, &reject, nullptr);
        JSValueProtect(ctx, resolve);
        JSValueProtect(ctx, reject);
        std::uint64_t id = m_nextPromiseId++;
        m_promises.emplace(id, PendingPromise{resolve, reject});
        // The copies of resolve and reject share one flag, so only the first settling counts and
        // any later one is logged and ignored.
        auto settled = std::make_shared<std::atomic<bool>>(false);
        auto* bridge = &m_bridge;
        auto loop = m_bridge.m_loop;
        auto generation = m_generation;
        call.resolve = [loop, bridge, generation, id, settled, label](nlohmann::json value) {
            if (settled->exchange(true)) {
                log().log(oslog::Level::error, "%{public}@ settled its promise twice; ignored", label);
                return;
            }
            Bridge::settlePromise(loop, bridge, generation, id, true, std::move(value), {}, {}, std::nullopt);
        };
        call.reject = [loop, bridge, generation, id, settled, label](const std::string& code,
                                                                     const std::string& message,
                                                                     std::optional<fnd::Error> error) {
            if (settled->exchange(true)) {
                log().log(oslog::Level::error, "%{public}@ settled its promise twice; ignored", label);
                return;
            }
            Bridge::settlePromise(loop, bridge, generation, id, false, nullptr, code, message,
                                  std::move(error));
        };
    }
    auto queue = m_bridge.queueFor(moduleIndex);
    // Async and promise methods run on the module's queue; the task holds the instance and moves
    // the call into itself.
    queue->async([instance, record, call = std::move(call)]() mutable { record.invoke(*instance, call); });
    return promise;
}

void ScriptContext::settle(std::uint64_t promiseId, bool resolved, nlohmann::json value,
                           const std::string& code, const std::string& message,
                           const std::optional<fnd::Error>& error) {
    // An id not in the map, such as one already settled, is ignored.
    auto it = m_promises.find(promiseId);
    if (it == m_promises.end())
        return;
    PendingPromise pending = it->second;
    // Erased before the call, so the promise is settled at most once even if its callback runs
    // more script.
    m_promises.erase(it);
    JSValueRef argument;
    // A resolved value that carries base64 text becomes a string built by makeBase64Text; a
    // rejection becomes an Error with a code and, when given, nativeError {domain, code,
    // localizedDescription}.
    if (auto text = resolved ? ScriptValue::takeBase64Text(value) : std::nullopt) {
        argument = makeBase64Text(std::move(text->first), std::move(text->second));
    } else if (resolved) {
        argument = ScriptValue::fromJson(m_ctx, value);
    } else {
        JSValueRef args[] = {ScriptValue::makeString(m_ctx, message)};
        JSObjectRef errorObject = JSObjectMakeError(m_ctx, 1, args, nullptr);
        ScriptValue::setProperty(m_ctx, errorObject, "code", ScriptValue::makeString(m_ctx, code));
        if (error) {
            ScriptValue::setProperty(
                m_ctx, errorObject, "nativeError",
                ScriptValue::fromJson(m_ctx, {{"domain", error->domain},
                                              {"code", error->code},
                                              {"localizedDescription", error->localizedDescription}}));
        }
        argument = errorObject;
    }
    JSValueRef exception = nullptr;
    JSObjectCallAsFunction(m_ctx, resolved ? pending.resolve : pending.reject, nullptr, 1, &argument,
                           &exception);
    JSValueUnprotect(m_ctx, pending.resolve);
    JSValueUnprotect(m_ctx, pending.reject);
    if (exception)
        reportUncaught(exception);
}

JSValueRef ScriptContext::makeBase64Text(std::string prefix, std::vector<std::uint8_t> bytes) {
    // No bytes: the result is the prefix alone.
    if (bytes.empty())
        return ScriptValue::makeString(m_ctx, prefix);
    auto shared = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    if (m_base64Text) {
        // The engine's array owns the bytes from here on (its holder), until it is collected; they
        // are never copied. Held here as well, for the native encoder should the engine's fail.
        auto* holder = new std::shared_ptr<std::vector<std::uint8_t>>(shared);
        JSValueRef exception = nullptr;
        // Wraps the bytes in a Uint8Array without a copy; the deallocator deletes the holder when
        // the engine collects the array.
        JSObjectRef array = JSObjectMakeTypedArrayWithBytesNoCopy(
            m_ctx, kJSTypedArrayTypeUint8Array, shared->data(), shared->size(),
            [](void*, void* context) {
                delete static_cast<std::shared_ptr<std::vector<std::uint8_t>>*>(context);
            },
            holder, &exception);
        if (array) {
            JSValueRef args[] = {ScriptValue::makeString(m_ctx, prefix), array};
            JSValueRef text = JSObjectCallAsFunction(m_ctx, m_base64Text, nullptr, 2, args, &exception);
            if (text && !exception && JSValueIsString(m_ctx, text))
                return text;
        } else if (shared.use_count() > 1) {
            // The engine made no array and kept nothing.
            delete holder;
        }
    }
    // Reached when there is no engine encoder or it gave no string: the native encoder writes the
    // same prefix plus base64.
    return ScriptValue::makeString(m_ctx, fnd::Base64::encode(*shared, prefix));
}

// Arguments: function, delay in milliseconds, repeats flag and argument list. A call without a
// function or with fewer than four arguments gets undefined instead of an id.
JSValueRef ScriptContext::setTimer(std::size_t argc, const JSValueRef argv[]) {
    JSContextRef ctx = m_ctx;
    if (argc < 4 || !JSValueIsObject(ctx, argv[0]) ||
        !JSObjectIsFunction(ctx, JSValueToObject(ctx, argv[0], nullptr)))
        return JSValueMakeUndefined(ctx);
    Timer timer;
    timer.function = JSValueToObject(ctx, argv[0], nullptr);
    // Negative, NaN and infinite delays all become 0, since std::max(0.0, NaN) returns 0.0.
    double ms = std::max(0.0, JSValueToNumber(ctx, argv[1], nullptr));
    if (!std::isfinite(ms))
        ms = 0;
    timer.repeats = JSValueToBoolean(ctx, argv[2]);
    // An interval of 0 would starve the loop; browsers clamp the same way.
    if (timer.repeats)
        ms = std::max(ms, 1.0);
    timer.interval = std::chrono::duration_cast<fnd::Duration>(std::chrono::duration<double, std::milli>(ms));
    timer.due = fnd::Clock::current()->now() + timer.interval;
    timer.arguments = JSValueToObject(ctx, argv[3], nullptr);
    JSValueProtect(ctx, timer.function);
    JSValueProtect(ctx, timer.arguments);
    std::uint64_t id = m_nextTimerId++;
    m_timers.emplace(id, timer);
    scheduleTimer(id);
    return JSValueMakeNumber(ctx, static_cast<double>(id));
}

void ScriptContext::scheduleTimer(std::uint64_t id) {
    // The task finds the bridge's context at the time it fires, and fireTimer ignores an id that
    // was cleared in the meantime.
    auto& timer = m_timers.at(id);
    timer.loopTimer = m_bridge.postAtToScript(m_generation, timer.due, [id](Bridge& bridge) {
        if (bridge.m_context)
            bridge.m_context->fireTimer(id);
    });
}

void ScriptContext::clearTimer(std::uint64_t id) {
    // An unknown id is ignored, so clearing a timer twice is harmless.
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    m_bridge.m_loop->cancel(it->second.loopTimer);
    JSValueUnprotect(m_ctx, it->second.function);
    JSValueUnprotect(m_ctx, it->second.arguments);
    m_timers.erase(it);
}

void ScriptContext::fireTimer(std::uint64_t id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    // A copy, because clearTimer below erases the map entry.
    Timer timer = it->second;
    // Held across the call: the callback may clear its own timer.
    JSValueProtect(m_ctx, timer.function);
    JSValueProtect(m_ctx, timer.arguments);
    // A one-shot timer is gone before its callback runs, so the callback clearing it does nothing.
    if (!timer.repeats)
        clearTimer(id);
    auto args = listItems(m_ctx, timer.arguments);
    JSValueRef exception = nullptr;
    JSObjectCallAsFunction(m_ctx, timer.function, nullptr, args.size(), args.data(), &exception);
    JSValueUnprotect(m_ctx, timer.function);
    JSValueUnprotect(m_ctx, timer.arguments);
    if (exception)
        reportUncaught(exception);
    // A repeating timer is rescheduled only if the callback did not clear it.
    if (timer.repeats && m_timers.count(id)) {
        // Keep the schedule: the next tick is one interval after this one was due. Far behind (the
        // thread was busy), start again from now instead of running every missed tick.
        auto& t = m_timers.at(id);
        auto now = fnd::Clock::current()->now();
        t.due = timer.due + timer.interval;
        // Example: interval 100 ms, due at 1000; the next is due at 1100, but if now is 2200 the
        // lag of 1100 exceeds 1000, so the next is due at 2300.
        if (now - t.due > timer.interval * 10)
            t.due = now + timer.interval;
        scheduleTimer(id);
    }
}

BlobStore* ScriptContext::blobStore() const {
    // The first module instance that is a BlobStore; null when there is none.
    for (const auto& slot : m_slots) {
        if (auto* store = dynamic_cast<BlobStore*>(slot.instance.get()))
            return store;
    }
    return nullptr;
}

JSValueRef ScriptContext::blobCreate(std::size_t argc, const JSValueRef argv[], JSValueRef* exception) {
    JSContextRef ctx = m_ctx;
    auto* store = blobStore();
    if (!store || argc < 1) {
        *exception = makeTypeError("Blob: the blob store is not available");
        return JSValueMakeUndefined(ctx);
    }
    std::vector<std::uint8_t> bytes;
    // Parts are joined in order: strings as their UTF-8 bytes and ArrayBuffers byte for byte; any
    // other part, typed arrays included, is read as a blob descriptor, and an unknown blob throws
    // a TypeError.
    for (JSValueRef part : listItems(ctx, argv[0])) {
        if (JSValueIsString(ctx, part)) {
            auto text = ScriptValue::toString(ctx, part);
            bytes.insert(bytes.end(), text.begin(), text.end());
            continue;
        }
        JSObjectRef object = JSValueToObject(ctx, part, nullptr);
        if (JSValueGetTypedArrayType(ctx, part, nullptr) == kJSTypedArrayTypeArrayBuffer) {
            auto* data =
                static_cast<const std::uint8_t*>(JSObjectGetArrayBufferBytesPtr(ctx, object, nullptr));
            std::size_t length = JSObjectGetArrayBufferByteLength(ctx, object, nullptr);
            if (data)
                bytes.insert(bytes.end(), data, data + length);
            continue;
        }
        auto descriptor = ScriptValue::toJson(ctx, part);
        auto resolved = store->resolve(descriptor);
        if (!resolved) {
            *exception = makeTypeError("Blob: a part names a blob that is gone");
            return JSValueMakeUndefined(ctx);
        }
        bytes.insert(bytes.end(), resolved->begin(), resolved->end());
    }
    double size = static_cast<double>(bytes.size());
    auto id = store->store(std::move(bytes));
    // The new blob's descriptor, with offset 0 and its size in bytes.
    return ScriptValue::fromJson(ctx, {{"blobId", id}, {"offset", 0}, {"size", size}});
}

JSValueRef ScriptContext::blobRead(std::size_t argc, const JSValueRef argv[]) {
    JSContextRef ctx = m_ctx;
    auto* store = blobStore();
    if (!store || argc < 2)
        return JSValueMakeUndefined(ctx);
    auto bytes = store->resolve(ScriptValue::toJson(ctx, argv[0]));
    if (!bytes)
        return JSValueMakeUndefined(ctx);
    // A true second argument returns the bytes as a string; otherwise an ArrayBuffer over a malloc
    // copy that the engine frees.
    if (JSValueToBoolean(ctx, argv[1]))
        return ScriptValue::makeString(
            ctx, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // Allocates at least one byte, so an empty blob still gets a buffer.
    auto* copy = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(bytes->size(), 1)));
    std::memcpy(copy, bytes->data(), bytes->size());
    return JSObjectMakeArrayBufferWithBytesNoCopy(
        ctx, copy, bytes->size(), [](void* data, void*) { std::free(data); }, nullptr, nullptr);
}

} // namespace js
