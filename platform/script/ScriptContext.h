#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/script/Bridge.h"

#include <JavaScriptCore/JavaScript.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace js {

// One start's global context with the host's globals installed: console, timers, NativeModules,
// NativeEventEmitter, AppRegistry, Blob and BlobManager. Script thread only: made, used and ended there.
class ScriptContext {
public:
    struct Failure {
        std::string message; // String(thrown), e.g. "TypeError: x is not a function"
        std::string name;    // the error's name, "" when the thrown value is not an error
        std::string stack;
        bool terminated = false; // the bridge stopped the script
    };
    using HostFunction =
        std::function<JSValueRef(JSContextRef, std::size_t, const JSValueRef[], JSValueRef*)>;

    ScriptContext(Bridge& bridge, Bridge::Generation generation, std::vector<Bridge::ModuleSlot> slots);
    ~ScriptContext();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    // The source is taken as UTF-8; `url` names it in stack frames. nulTerminated: source[size] is a
    // readable NUL byte. sourceReady, when given, hears once the engine has the source, before it runs.
    std::optional<Failure> evaluate(const std::uint8_t* source, std::size_t size, const std::string& url,
                                    bool nulTerminated = false,
                                    const std::function<void()>& sourceReady = nullptr);
    // The engine's syntax error for the source, absent when it parses.
    std::optional<std::string> syntaxError(const std::uint8_t* source, std::size_t size,
                                           const std::string& url);
    // Calls the global function at `path` with the list `arguments`; an uncaught error goes to the
    // error screen and gives absent.
    std::optional<nlohmann::json> call(const std::string& path, const nlohmann::json& arguments);

    void emit(const std::string& module, const std::string& event, const nlohmann::json& body);
    void settle(std::uint64_t promiseId, bool resolved, nlohmann::json value, const std::string& code,
                const std::string& message, const std::optional<fnd::Error>& error);
    void fireTimer(std::uint64_t timerId);
    // A tap reached a node whose onPress has this handler id.
    void press(int rootTag, std::uint64_t handler);
    // The root view shows the render with this serial: the handlers of earlier ones can go.
    void shown(int rootTag, std::uint64_t serial);
    void reportUncaught(JSValueRef thrown, const std::string& prefix = {});

    static JSObjectRef makeFunction(JSContextRef ctx, HostFunction function);

private:
    struct Timer {
        JSObjectRef function = nullptr;
        JSObjectRef arguments = nullptr;
        fnd::Duration interval{0};
        fnd::TimePoint due{};
        bool repeats = false;
        fnd::RunLoop::TimerId loopTimer = 0;
    };
    struct PendingPromise {
        JSObjectRef resolve = nullptr;
        JSObjectRef reject = nullptr;
    };

    // The engine's watchdog asks this while a script runs.
    static bool shouldTerminate(JSContextRef ctx, void* stopRequest);
    void installGlobals();
    JSValueRef callModule(std::size_t argc, const JSValueRef argv[], JSValueRef* exception);
    JSValueRef setTimer(std::size_t argc, const JSValueRef argv[]);
    void clearTimer(std::uint64_t id);
    // The flat tree an application rendered, read here and handed to its root view on the main thread.
    void render(int rootTag, const std::string& flat, std::uint64_t serial);
    void callHook(JSObjectRef hook, int rootTag, std::uint64_t value);
    void scheduleTimer(std::uint64_t id);
    JSValueRef blobCreate(std::size_t argc, const JSValueRef argv[], JSValueRef* exception);
    JSValueRef blobRead(std::size_t argc, const JSValueRef argv[]);
    class BlobStore* blobStore() const;
    Failure failureFrom(JSValueRef thrown) const;
    JSObjectRef makeTypeError(const std::string& message) const;
    // The text of a ScriptValue::base64Text value.
    JSValueRef makeBase64Text(std::string prefix, std::vector<std::uint8_t> bytes);

    Bridge& m_bridge;
    const Bridge::Generation m_generation;
    const std::vector<Bridge::ModuleSlot> m_slots;
    JSContextGroupRef m_group = nullptr;
    JSGlobalContextRef m_ctx = nullptr;
    JSObjectRef m_emit = nullptr;  // the prelude's event dispatch, kept from collection
    JSObjectRef m_press = nullptr; // the prelude's onPress dispatch
    JSObjectRef m_shown = nullptr; // the prelude's end of an earlier render's handlers
    // (prefix, bytes) => prefix + the engine's Base64 of the bytes; null when the engine has no encoder.
    JSObjectRef m_base64Text = nullptr;
    std::map<std::uint64_t, Timer> m_timers;
    std::uint64_t m_nextTimerId = 1;
    std::map<std::uint64_t, PendingPromise> m_promises;
    std::uint64_t m_nextPromiseId = 1;
};

} // namespace js
