#pragma once

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/script/BridgeDelegate.h"
#include "platform/script/DevSettings.h"
#include "platform/script/ErrorScreen.h"
#include "platform/script/ModuleRegistry.h"
#include "platform/script/NativeModule.h"
#include "platform/script/StackFrame.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fnd {
class UrlSession;
class UrlSessionDataTask;
} // namespace fnd

namespace js {

class EventEmitter;
class ScriptContext;

// One running script bundle: a script thread of its own with a fresh global context per start, the
// native module instances of that start, and its developer settings and error screen.
//
// At creation and at every reload the bridge asks its delegate (on the main thread) for the bundle
// address and loads it: http(s) through the URL session (only status 200 is a bundle), file URLs
// from disk. A bundle that cannot be fetched, does not parse or throws shows the error screen.
class Bridge : public std::enable_shared_from_this<Bridge> {
public:
    enum class State { loading, running, failed, invalidated };

    // Main thread, object: the bridge, userInfo {loadCount}. After a bundle ran to its end (root views
    // run their application then).
    static constexpr const char* didLoadNotification = "js.Bridge.didLoad";
    // Main thread, object: the bridge, userInfo {message}. Loading or running the bundle failed.
    static constexpr const char* didFailNotification = "js.Bridge.didFail";
    // Main thread, object: the bridge, userInfo {rootTag, tree}: an application showed something.
    static constexpr const char* didRenderNotification = "js.Bridge.didRender";
    // Launch option: seconds without a byte before an http(s) bundle load fails (default 60).
    static constexpr const char* bundleTimeoutOption = "bundleLoadTimeout";

    // Registration closes with the first bridge. Any thread; the delegate is asked on the main thread.
    static std::shared_ptr<Bridge> create(std::weak_ptr<BridgeDelegate> delegate,
                                          nlohmann::json launchOptions = nlohmann::json::object());
    ~Bridge();

    // Ends the current context and module instances, asks the delegate again and runs the bundle anew;
    // a script still running is stopped. Any thread; nothing once invalidated.
    void reload();
    // Ends the bridge for good; later calls do nothing. Any thread.
    void invalidate();
    bool isValid() const { return !m_invalidated.load(); }

    State state() const;
    // Bundles that ran to their end, reloads included.
    int loadCount() const;
    // The address the delegate gave last.
    std::optional<fnd::Url> bundleURL() const;
    const nlohmann::json& launchOptions() const { return m_launchOptions; }

    // This start's instance of a registered module, or null.
    std::shared_ptr<NativeModule> moduleForName(const std::string& name) const;
    template <typename T> std::shared_ptr<T> moduleForClass() const {
        std::lock_guard lock(m_mutex);
        for (const auto& slot : m_modules) {
            if (auto m = std::dynamic_pointer_cast<T>(slot.instance))
                return m;
        }
        return nullptr;
    }

    std::shared_ptr<DevSettings> devSettings() const { return m_devSettings; }
    std::shared_ptr<ErrorScreen> errorScreen() const { return m_errorScreen; }

    // Runs source in the current context once the bundle has run (tools and tests). Any thread.
    void enqueueScript(std::string source, std::string sourceURL = "inline");
    // Calls a global function by path ("AppRegistry.runApplication") with a list of arguments, once the
    // bundle has run. onResult (main thread) gets the result, absent when the call threw. Any thread.
    void enqueueCall(std::string function, nlohmann::json arguments,
                     std::function<void(std::optional<nlohmann::json>)> onResult = nullptr);

    // When the last start reached each step of its load, in real time; zero for a step not reached. For
    // measurements.
    struct LoadTimes {
        using TimePoint = std::chrono::steady_clock::time_point;
        TimePoint started;      // the delegate gave the address (main thread)
        TimePoint contextReady; // the global context and its prelude are set up
        TimePoint fetched;      // the URL session completed (its queue)
        TimePoint received;     // the bytes are on the script thread
        TimePoint sourceReady;  // the engine's string of the source is made; evaluation begins
    };
    LoadTimes loadTimes() const;

    // A tap on a node with an onPress handler of the given start's tree; dropped once that start has
    // ended. Any thread; the handler runs on the script thread.
    void press(std::uint64_t generation, int rootTag, std::uint64_t handler);
    // The root view shows that render of the start's script now. Any thread.
    void treeShown(std::uint64_t generation, int rootTag, std::uint64_t serial);

    // EventEmitter's way in; see EventEmitter::sendEvent.
    bool sendEvent(const EventEmitter& emitter, const std::string& eventName, nlohmann::json body);

private:
    friend class ScriptContext;
    struct ModuleSlot {
        std::shared_ptr<const ModuleInfo> info;
        std::shared_ptr<NativeModule> instance;
        nlohmann::json constants;
        std::shared_ptr<fnd::DispatchQueue> queue; // made at the first call
    };
    using Generation = std::uint64_t;

    Bridge(std::weak_ptr<BridgeDelegate> delegate, nlohmann::json launchOptions);
    void start(Generation generation);
    // Script thread from here on.
    void startOnScriptThread(Generation generation, std::optional<fnd::Url> url,
                             std::vector<ModuleSlot> slots);
    void load(Generation generation, const fnd::Url& url);
    void fetch(Generation generation, const fnd::Url& url);
    static bool isHttp(const fnd::Url& url);
    // Any thread.
    void stamp(LoadTimes::TimePoint LoadTimes::*step,
               LoadTimes::TimePoint at = std::chrono::steady_clock::now());
    void runBundle(Generation generation, const fnd::Url& url, std::vector<std::uint8_t> source);
    // endContextAside: the context ends on a thread of its own, off the next start's way (a reload).
    void tearDown(bool endContextAside = false);
    void fail(Generation generation, std::string message, std::vector<StackFrame> frames = {});
    void afterBundle(std::function<void(Bridge&, ScriptContext&)> work);
    // Runs work on the script thread if the generation is still current. Tasks hold the bridge by
    // plain pointer: its destructor stops the loop, so no task runs after it, and the script thread
    // never ends up owning the bridge.
    void postToScript(Generation generation, std::function<void(Bridge&)> work);
    static void postToScript(const std::shared_ptr<fnd::RunLoop>& loop, Bridge* bridge, Generation generation,
                             std::function<void(Bridge&)> work);
    fnd::RunLoop::TimerId postAtToScript(Generation generation, fnd::TimePoint due,
                                         std::function<void(Bridge&)> work);
    // Called by the script context: an uncaught script error.
    void reportScriptError(const std::string& message, const std::vector<StackFrame>& frames);
    void listenerCountChanged(const std::string& module, const std::string& event, int delta);
    std::shared_ptr<fnd::DispatchQueue> queueFor(std::size_t moduleIndex);
    // Any thread.
    static void settlePromise(const std::shared_ptr<fnd::RunLoop>& loop, Bridge* bridge,
                              Generation generation, std::uint64_t promiseId, bool resolved,
                              nlohmann::json value, std::string code, std::string message,
                              std::optional<fnd::Error> error);
    void setState(State state);

    const std::weak_ptr<BridgeDelegate> m_delegate;
    const nlohmann::json m_launchOptions;
    const std::vector<std::shared_ptr<const ModuleInfo>> m_moduleInfos;
    const std::shared_ptr<DevSettings> m_devSettings = DevSettings::create();
    const std::shared_ptr<ErrorScreen> m_errorScreen = ErrorScreen::create();
    std::shared_ptr<fnd::RunLoop> m_loop;
    std::shared_ptr<fnd::UrlSession> m_session;

    std::atomic<Generation> m_generation{1};
    std::atomic<bool> m_invalidated{false};
    // Read by the engine's watchdog: the running script is to stop, once `grace` has passed since the
    // request (a reload lets a turn that is about to end finish; invalidation stops it at once).
    struct StopRequest {
        std::atomic<bool> requested{false};
        std::atomic<std::int64_t> dueNs{0};
        void request(fnd::Duration grace);
        void clear() { requested = false; }
        bool isDue() const;
        bool operator!() const { return !requested.load(); }
        explicit operator bool() const { return requested.load(); }
    };
    StopRequest m_terminate;

    mutable std::mutex m_mutex;
    State m_state = State::loading;
    int m_loadCount = 0;
    std::optional<fnd::Url> m_bundleURL;
    std::vector<ModuleSlot> m_modules;
    std::map<std::string, int> m_listenerCounts; // "module\nevent" to listeners
    LoadTimes m_loadTimes;

    // Script thread only.
    std::unique_ptr<ScriptContext> m_context;
    bool m_bundleRan = false;
    std::vector<std::function<void(Bridge&, ScriptContext&)>> m_afterBundle;
    std::shared_ptr<fnd::UrlSessionDataTask> m_task;
    std::shared_ptr<fnd::DispatchQueue> m_teardownQueue; // made at the first reload
};

} // namespace js
