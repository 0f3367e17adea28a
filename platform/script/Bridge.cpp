/*
 * Runs a script bundle in a ScriptContext on its own script run loop, and restarts or ends it on
 * request. create schedules start on the main thread, which makes the main-queue modules;
 * startOnScriptThread then makes the rest, builds the context and loads the bundle from a file or
 * over http(s), ending in runBundle or fail. Each start carries a generation number that reload
 * and invalidate increase, and tasks posted to the script thread check it, so work from an earlier
 * start is dropped. m_mutex guards state, modules, listener counts and load times, which other
 * threads read; the context, fetch task and after-bundle queue are used on the script thread.
 */
#include "platform/script/Bridge.h"

#include <malloc.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UrlSession.h"
#include "platform/log/Log.h"
#include "platform/script/EventEmitter.h"
#include "platform/script/ScriptContext.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

namespace js {

namespace {
const oslog::Log& log() {
    static const oslog::Log l("platform.script", "Bridge");
    return l;
}

// Runs work inline when already on the main thread, so a caller there has it done before
// returning; otherwise it goes onto the main queue.
void onMain(std::function<void()> work) {
    if (fnd::RunLoop::isMainThread())
        work();
    else
        fnd::DispatchQueue::main()->async(std::move(work));
}

// In one allocation with room for the terminator the engine's reader wants, in one read.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::error_code error;
    std::size_t expected = 0;
    // The size is only a hint. For a non-regular file or on an error it is 0, and the whole file
    // is then read by the fallback below.
    if (std::filesystem::is_regular_file(path, error))
        expected = static_cast<std::size_t>(std::filesystem::file_size(path, error));
    if (error)
        expected = 0;
    std::vector<std::uint8_t> bytes;
    // One byte more than the content is reserved so runBundle's push_back of the terminator does
    // not reallocate.
    bytes.reserve(expected + 1);
    bytes.resize(expected);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(expected));
    // gcount trims the vector to what was actually read, e.g. when the file shrank after its size
    // was taken.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // Whatever the size did not tell (a file that grew, or one without a size).
    if (in) {
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Only a hard read error fails; the eof and failbit left by a short read are expected.
    if (in.bad())
        return std::nullopt;
    return bytes;
}
} // namespace

// The due time is kept as steady-clock nanoseconds so it fits an atomic integer. For example, a
// reload's 250 ms request after invalidate's zero keeps the zero due time.
void Bridge::StopRequest::request(fnd::Duration grace) {
    auto due = std::chrono::steady_clock::now().time_since_epoch() + grace;
    auto dueValue = std::chrono::duration_cast<std::chrono::nanoseconds>(due).count();
    // A second request may only bring the stop nearer.
    if (!requested.load() || dueValue < dueNs.load())
        dueNs = dueValue;
    requested = true;
}

// True once a stop is requested and the steady clock has reached the due time; it stays true until
// cleared.
bool Bridge::StopRequest::isDue() const {
    auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return requested.load() && now.count() >= dueNs.load();
}

// The constructor cannot call weak_from_this, so the error screen's reload and the scheduling of
// start are wired here, once the shared_ptr exists. Both hold weak references, so a bridge dropped
// before start runs is not kept alive, and start then does nothing.
std::shared_ptr<Bridge> Bridge::create(std::weak_ptr<BridgeDelegate> delegate, nlohmann::json launchOptions) {
    auto bridge = std::shared_ptr<Bridge>(new Bridge(std::move(delegate), std::move(launchOptions)));
    bridge->m_errorScreen->onReload = [weak = std::weak_ptr<Bridge>(bridge)] {
        if (auto b = weak.lock())
            b->reload();
    };
    // start receives the generation current at creation, so a reload or invalidate before it runs
    // turns it into a no-op.
    auto generation = bridge->m_generation.load();
    onMain([weak = std::weak_ptr<Bridge>(bridge), generation] {
        if (auto b = weak.lock())
            b->start(generation);
    });
    return bridge;
}

// Launch options that are not an object become an empty object, so later lookups by key always
// search an object.
Bridge::Bridge(std::weak_ptr<BridgeDelegate> delegate, nlohmann::json launchOptions)
    : m_delegate(std::move(delegate)),
      m_launchOptions(launchOptions.is_object() ? std::move(launchOptions) : nlohmann::json::object()),
      m_moduleInfos(ModuleRegistry::seal()) {
    m_loop = fnd::RunLoop::spawn("js.script");
    auto configuration = fnd::UrlSessionConfiguration::defaultSessionConfiguration();
    // A positive numeric bundle timeout option sets the request timeout of the session that
    // fetches bundles; any other value keeps the default.
    if (auto t = m_launchOptions.find(bundleTimeoutOption);
        t != m_launchOptions.end() && t->is_number() && t->get<double>() > 0)
        configuration.timeoutIntervalForRequest = t->get<double>();
    m_session = fnd::UrlSession::create(configuration);
}

// Marks the bridge invalid and asks running script to stop at once, then tears down on the script
// thread before returning.
Bridge::~Bridge() {
    m_invalidated = true;
    m_terminate.request(fnd::Duration::zero());
    m_session->invalidateAndCancel();
    // On the script loop's own thread, teardown runs inline, because waiting for a task posted to
    // this same loop would never return.
    if (m_loop->isCurrent()) {
        // The script thread let go of the last reference: end the context here; the thread ends its
        // loop once this task returns.
        tearDown();
        m_loop->stop();
        if (m_teardownQueue)
            m_teardownQueue->sync([] {});
        return;
    }
    // From any other thread, teardown is posted to the script loop and the destructor blocks until
    // it has run; done lives on this stack and outlives the wait.
    std::promise<void> done;
    m_loop->post([this, &done] {
        tearDown();
        m_loop->stop();
        done.set_value();
    });
    done.get_future().wait();
    // Contexts of earlier starts still ending there refer to this bridge.
    if (m_teardownQueue)
        m_teardownQueue->sync([] {});
}

// The generation goes up first so that tasks of the current start stop running. The running script
// is then asked to stop within 250 ms.
void Bridge::reload() {
    if (m_invalidated)
        return;
    Generation generation = ++m_generation;
    m_terminate.request(std::chrono::milliseconds(250));
    m_errorScreen->dismiss();
    setState(State::loading);
    // Captures a raw pointer for the script loop, which stops only in the destructor, and a weak
    // pointer for the main-thread restart. If a later reload has already raised the generation,
    // this task does nothing, so a burst of reloads yields a single start.
    m_loop->post([self = this, weak = weak_from_this(), generation] {
        if (self->m_generation != generation)
            return;
        // The old context ends on the teardown queue. The stop request is cleared so the next
        // context's script is not stopped.
        self->tearDown(true);
        self->m_terminate.clear();
        onMain([weak, generation] {
            if (auto b = weak.lock())
                b->start(generation);
        });
    });
}

// exchange makes the call idempotent: only the first call does the work.
void Bridge::invalidate() {
    if (m_invalidated.exchange(true))
        return;
    ++m_generation;
    m_terminate.request(fnd::Duration::zero());
    setState(State::invalidated);
    // Whoever still holds the bridge, what its app showed goes with it.
    m_errorScreen->close();
    m_session->invalidateAndCancel();
    // Teardown runs on the script thread, where the context lives; the loop itself keeps running
    // until the destructor stops it.
    m_loop->post([self = this] { self->tearDown(); });
}

Bridge::State Bridge::state() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

// invalidated is final: loading, failed or running set after it are ignored.
void Bridge::setState(State state) {
    std::lock_guard lock(m_mutex);
    if (m_state != State::invalidated)
        m_state = state;
}

int Bridge::loadCount() const {
    std::lock_guard lock(m_mutex);
    return m_loadCount;
}

std::optional<fnd::Url> Bridge::bundleURL() const {
    std::lock_guard lock(m_mutex);
    return m_bundleURL;
}

// Linear search over the current start's modules. It returns null when no module has that name,
// including before modules are made and after tearDown.
std::shared_ptr<NativeModule> Bridge::moduleForName(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    for (const auto& slot : m_modules) {
        if (slot.info->moduleClass.name == name)
            return slot.instance;
    }
    return nullptr;
}

void Bridge::postToScript(Generation generation, std::function<void(Bridge&)> work) {
    postToScript(m_loop, this, generation, std::move(work));
}

// Static so that the fetch callback can post using a loop and a raw pointer it captured, without
// touching the bridge from the session's queue. The generation and invalidated checks happen when
// the task runs, on the script thread.
void Bridge::postToScript(const std::shared_ptr<fnd::RunLoop>& loop, Bridge* bridge, Generation generation,
                          std::function<void(Bridge&)> work) {
    // The loop stops in the bridge's destructor, so a task that runs finds the bridge alive.
    loop->post([bridge, generation, work = std::move(work)] {
        if (bridge->m_generation == generation && !bridge->m_invalidated)
            work(*bridge);
    });
}

// Delayed work gets the same checks as postToScript, made when the timer fires.
fnd::RunLoop::TimerId Bridge::postAtToScript(Generation generation, fnd::TimePoint due,
                                             std::function<void(Bridge&)> work) {
    return m_loop->postAt(due, [self = this, generation, work = std::move(work)] {
        if (self->m_generation == generation && !self->m_invalidated)
            work(*self);
    });
}

// Main thread: the delegate and the modules that asked for main-queue setup.
void Bridge::start(Generation generation) {
    // The call is stale if a reload or invalidate happened after it was scheduled.
    if (m_generation != generation || m_invalidated)
        return;
    std::optional<fnd::Url> url;
    if (auto delegate = m_delegate.lock())
        url = delegate->bundleURL(*this);
    {
        std::lock_guard lock(m_mutex);
        m_bundleURL = url;
        // Load times start over for each start.
        m_loadTimes = {};
        m_loadTimes.started = std::chrono::steady_clock::now();
    }
    std::vector<ModuleSlot> slots;
    for (const auto& info : m_moduleInfos) {
        ModuleSlot slot{info, nullptr, nullptr, nullptr};
        // Modules that need main-queue setup are made here, on the main thread; the others stay
        // null and are made on the script thread. Each instance gets the bridge, its name and the
        // generation before its constants are read.
        if (info->moduleClass.needsMainQueueSetup) {
            slot.instance = info->moduleClass.factory();
            if (!slot.instance)
                fnd::fatalError("the factory of module " + info->moduleClass.name + " made nothing");
            slot.instance->m_bridge = weak_from_this();
            slot.instance->m_moduleName = info->moduleClass.name;
            slot.instance->m_generation = generation;
            slot.constants = slot.instance->exportedConstants();
        }
        slots.push_back(std::move(slot));
    }
    postToScript(generation, [generation, url, slots = std::move(slots)](Bridge& self) mutable {
        self.startOnScriptThread(generation, url, std::move(slots));
    });
}

void Bridge::startOnScriptThread(Generation generation, std::optional<fnd::Url> url,
                                 std::vector<ModuleSlot> slots) {
    // Fills in the modules start left empty, so after this loop every slot has an instance, in
    // registry order.
    for (auto& slot : slots) {
        if (slot.instance)
            continue;
        slot.instance = slot.info->moduleClass.factory();
        if (!slot.instance)
            fnd::fatalError("the factory of module " + slot.info->moduleClass.name + " made nothing");
        slot.instance->m_bridge = weak_from_this();
        slot.instance->m_moduleName = slot.info->moduleClass.name;
        slot.instance->m_generation = generation;
        slot.constants = slot.instance->exportedConstants();
    }
    {
        std::lock_guard lock(m_mutex);
        // A copy goes under the mutex for moduleForName and queueFor; the original goes to the
        // context.
        m_modules = slots;
    }
    m_bundleRan = false;
    // A bundle from the network is on its way while the context is set up; its answer is handled on
    // this thread, so after the context is there.
    const bool fetches = url && isHttp(*url);
    if (fetches)
        fetch(generation, *url);
    m_context = std::make_unique<ScriptContext>(*this, generation, std::move(slots));
    stamp(&LoadTimes::contextReady);
    // With no URL, neither fetch nor load runs, and the start fails with a message.
    if (!url) {
        fail(generation, "No bundle address: the bridge's delegate gave none.");
        return;
    }
    // File URLs and addresses that are not http(s) go through load; an http(s) bundle is already
    // being fetched.
    if (!fetches)
        load(generation, *url);
}

bool Bridge::isHttp(const fnd::Url& url) {
    const auto scheme = url.scheme();
    return !url.isFileURL() && (scheme == "http" || scheme == "https");
}

// step is a pointer to a LoadTimes member, so one locked setter serves every step, e.g.
// stamp(&LoadTimes::fetched, t).
void Bridge::stamp(LoadTimes::TimePoint LoadTimes::*step, LoadTimes::TimePoint at) {
    std::lock_guard lock(m_mutex);
    m_loadTimes.*step = at;
}

Bridge::LoadTimes Bridge::loadTimes() const {
    std::lock_guard lock(m_mutex);
    return m_loadTimes;
}

// File URLs are read in one go on the script thread and http(s) is fetched; anything else fails
// with a message naming the address.
void Bridge::load(Generation generation, const fnd::Url& url) {
    if (url.isFileURL()) {
        auto bytes = readFile(url.path());
        if (!bytes) {
            fail(generation,
                 "Could not load the bundle at " + url.absoluteString() + ": the file cannot be read.");
            return;
        }
        runBundle(generation, url, std::move(*bytes));
        return;
    }
    if (!isHttp(url)) {
        fail(generation, "Could not load the bundle at " + url.absoluteString() +
                             ": the address is neither http(s) nor a file.");
        return;
    }
    fetch(generation, url);
}

// The callback captures the loop and a raw bridge pointer instead of the bridge, and hands all of
// its work to the script loop.
void Bridge::fetch(Generation generation, const fnd::Url& url) {
    m_task = m_session->dataTask(url, [loop = m_loop, self = this, generation,
                                       url](std::optional<std::vector<std::uint8_t>> data,
                                            std::optional<fnd::UrlResponse> response,
                                            std::optional<fnd::Error> error) {
        // The session's queue: the bridge may be gone by now (a cancelled fetch is answered after the
        // bridge let its session go), so only the script thread touches it.
        const auto fetched = std::chrono::steady_clock::now();
        // The generation check in postToScript drops the answer of a fetch from an earlier start.
        postToScript(loop, self, generation,
                     [generation, url, fetched, data = std::move(data), response = std::move(response),
                      error = std::move(error)](Bridge& self) mutable {
                         self.stamp(&LoadTimes::fetched, fetched);
                         self.stamp(&LoadTimes::received);
                         // Cleared so that tearDown does not cancel a task that has already
                         // finished.
                         self.m_task = nullptr;
                         const std::string address = url.absoluteString();
                         if (error) {
                             self.fail(generation, "Could not load the bundle at " + address + ": " +
                                                       error->localizedDescription + " (" + error->domain +
                                                       " " + std::to_string(error->code) + ")");
                             return;
                         }
                         // Only status 200 runs the bundle; a missing response is reported as
                         // status 0.
                         if (!response || response->statusCode != 200) {
                             int status = response ? response->statusCode : 0;
                             self.fail(generation, "Could not load the bundle at " + address +
                                                       ": the server answered with status " +
                                                       std::to_string(status) + " instead of 200.");
                             return;
                         }
                         // A success without data runs an empty bundle.
                         self.runBundle(generation, url,
                                        data ? std::move(*data) : std::vector<std::uint8_t>{});
                     });
    });
    m_task->resume();
}

// The terminator is pushed after size is taken, so the engine gets a zero-terminated buffer while
// size leaves the terminator out. sourceReady is stamped by a callback from evaluate.
void Bridge::runBundle(Generation generation, const fnd::Url& url, std::vector<std::uint8_t> source) {
    const std::string address = url.absoluteString();
    const std::size_t size = source.size();
    source.push_back(0);
    auto failure =
        m_context->evaluate(source.data(), size, address, true, [this] { stamp(&LoadTimes::sourceReady); });
    // A run ended by a stop request from reload or invalidate is not an error to show.
    if (failure && failure->terminated)
        return;
    if (failure) {
        // For a SyntaxError the context is asked for a fuller parse message; if it gives none, the
        // generic message with the stack is shown.
        if (failure->name == "SyntaxError") {
            if (auto syntax = m_context->syntaxError(source.data(), size, address)) {
                fail(generation, "The bundle at " + address + " does not parse: " + *syntax);
                return;
            }
        }
        fail(generation, "The bundle at " + address + " threw while it ran: " + failure->message,
             StackFrame::parse(failure->stack));
        return;
    }
    int loadCount;
    {
        // The state and the count change together under the lock, and an invalidated state is
        // kept.
        std::lock_guard lock(m_mutex);
        if (m_state != State::invalidated)
            m_state = State::running;
        loadCount = ++m_loadCount;
    }
    m_bundleRan = true;
    // The queue is moved out before it runs. Since m_bundleRan is already set, work that calls
    // afterBundle now runs at once instead of being added to the list being walked.
    auto queued = std::move(m_afterBundle);
    m_afterBundle.clear();
    for (auto& work : queued) {
        // Rechecked for each item because a reload from another thread can raise the generation
        // while the queue runs.
        if (m_context && m_generation == generation)
            work(*this, *m_context);
    }
    // The did-load notification is posted on the main thread, and only if no newer start has
    // begun.
    onMain([weak = weak_from_this(), generation, loadCount] {
        auto self = weak.lock();
        if (self && self->m_generation == generation)
            fnd::NotificationCenter::defaultCenter().post(didLoadNotification, self.get(),
                                                          {{"loadCount", loadCount}});
    });
}

// Failures from stale generations or after invalidate are dropped, so the error of a cancelled
// fetch does not show.
void Bridge::fail(Generation generation, std::string message, std::vector<StackFrame> frames) {
    if (m_generation != generation || m_invalidated)
        return;
    setState(State::failed);
    log().log(oslog::Level::error, "%{public}@", message);
    m_errorScreen->showErrorMessage(message, frames);
    onMain([weak = weak_from_this(), generation, message] {
        auto self = weak.lock();
        if (self && self->m_generation == generation)
            fnd::NotificationCenter::defaultCenter().post(didFailNotification, self.get(),
                                                          {{"message", message}});
    });
}

// Unlike fail, this keeps the state and posts no notification: the bundle keeps running.
void Bridge::reportScriptError(const std::string& message, const std::vector<StackFrame>& frames) {
    if (m_invalidated)
        return;
    log().log(oslog::Level::error, "Uncaught script error: %{public}@", message);
    m_errorScreen->showErrorMessage(message, frames);
}

// Cancels a pending fetch, takes the modules and listener counts out under the lock, and
// invalidates each module outside the lock.
void Bridge::tearDown(bool endContextAside) {
    if (m_task) {
        m_task->cancel();
        m_task = nullptr;
    }
    std::vector<ModuleSlot> slots;
    {
        std::lock_guard lock(m_mutex);
        // A moved-from vector is valid but unspecified, so clear leaves it definitely empty.
        slots = std::move(m_modules);
        m_modules.clear();
        m_listenerCounts.clear();
    }
    for (auto& slot : slots) {
        if (slot.instance)
            slot.instance->invalidate();
        if (auto queue = std::move(slot.queue)) {
            // Calls the scripts already made still run (their answers find no context and are
            // dropped); the queue lets itself go once they have.
            queue->async([queue]() mutable { queue.reset(); });
        }
    }
    m_afterBundle.clear();
    m_bundleRan = false;
    // Without endContextAside, as in the destructor and invalidate, the context ends here,
    // synchronously.
    if (!endContextAside || !m_context) {
        m_context.reset();
        return;
    }
    // Ending a context that ran a large bundle (its whole heap) takes long; the next start does not
    // wait for it. Nothing runs in it any more: its timers and promises belong to an old generation.
    if (!m_teardownQueue)
        m_teardownQueue = fnd::DispatchQueue::create("js.script.teardown");
    // The teardown queue is made on first use and reused by later reloads.
    m_teardownQueue->async(
        [context = std::shared_ptr<ScriptContext>(std::move(m_context))]() mutable {
            context.reset();
            // The old heap (a large bundle's is hundreds of megabytes) goes back to the system now,
            // not whenever the allocator would.
            malloc_trim(0);
        });
}

// Script thread: runs the work now once the bundle has run, and otherwise queues it for runBundle.
// tearDown drops whatever is still queued.
void Bridge::afterBundle(std::function<void(Bridge&, ScriptContext&)> work) {
    if (m_bundleRan && m_context)
        work(*this, *m_context);
    else
        m_afterBundle.push_back(std::move(work));
}

// Posted without a generation, so the source attaches to whatever start is current when the task
// runs and waits for that start's bundle.
void Bridge::enqueueScript(std::string source, std::string sourceURL) {
    m_loop->post([self = this, source = std::move(source), sourceURL = std::move(sourceURL)] {
        if (self->m_invalidated)
            return;
        self->afterBundle([source, sourceURL](Bridge& bridge, ScriptContext& context) {
            auto failure = context.evaluate(reinterpret_cast<const std::uint8_t*>(source.data()),
                                            source.size(), sourceURL);
            // Errors from injected source go to the error screen unless a stop request ended the
            // run.
            if (failure && !failure->terminated)
                bridge.reportScriptError(failure->message, StackFrame::parse(failure->stack));
        });
    });
}

// onResult is called on the main thread with the context's result. Nothing is called if the bridge
// is invalidated first or the queued work is dropped by tearDown.
void Bridge::enqueueCall(std::string function, nlohmann::json arguments,
                         std::function<void(std::optional<nlohmann::json>)> onResult) {
    m_loop->post([self = this, function = std::move(function), arguments = std::move(arguments),
                  onResult = std::move(onResult)]() mutable {
        if (self->m_invalidated)
            return;
        self->afterBundle([function, arguments, onResult](Bridge&, ScriptContext& context) {
            auto result = context.call(function, arguments);
            if (onResult)
                onMain([onResult, result] { onResult(result); });
        });
    });
}

// Presses are dropped until the bundle has run; treeShown below needs only a context.
void Bridge::press(std::uint64_t generation, int rootTag, std::uint64_t handler) {
    postToScript(generation, [rootTag, handler](Bridge& self) {
        if (self.m_context && self.m_bundleRan)
            self.m_context->press(rootTag, handler);
    });
}

void Bridge::treeShown(std::uint64_t generation, int rootTag, std::uint64_t serial) {
    postToScript(generation, [rootTag, serial](Bridge& self) {
        if (self.m_context)
            self.m_context->shown(rootTag, serial);
    });
}

// Listener counts are keyed by module and event joined with a newline. An event without a listener
// is logged and dropped, returning false. Otherwise it is posted under the emitter's generation,
// so an emitter from an old start reaches nothing.
bool Bridge::sendEvent(const EventEmitter& emitter, const std::string& eventName, nlohmann::json body) {
    const std::string module = emitter.moduleName();
    {
        std::lock_guard lock(m_mutex);
        auto it = m_listenerCounts.find(module + "\n" + eventName);
        if (it == m_listenerCounts.end() || it->second <= 0) {
            log().log(oslog::Level::defaultLevel,
                      "Warning: event %{public}@ of %{public}@ dropped: no script listens for it", eventName,
                      module);
            return false;
        }
    }
    postToScript(emitter.m_generation, [module, eventName, body = std::move(body)](Bridge& self) {
        if (self.m_context)
            self.m_context->emit(module, eventName, body);
    });
    return true;
}

void Bridge::listenerCountChanged(const std::string& module, const std::string& event, int delta) {
    std::lock_guard lock(m_mutex);
    auto& count = m_listenerCounts[module + "\n" + event];
    // Clamped at zero so that extra removals leave no negative count: 0 plus -1 stays 0, and a
    // later +1 gives 1.
    count = std::max(0, count + delta);
}

// Each module gets its own queue, made on first request and kept in its slot until tearDown. An
// index outside the current modules falls back to the global queue.
std::shared_ptr<fnd::DispatchQueue> Bridge::queueFor(std::size_t moduleIndex) {
    std::lock_guard lock(m_mutex);
    if (moduleIndex >= m_modules.size())
        return fnd::DispatchQueue::global();
    auto& slot = m_modules[moduleIndex];
    if (!slot.queue)
        slot.queue = fnd::DispatchQueue::create("js.module." + slot.info->moduleClass.name);
    return slot.queue;
}

// Static like postToScript, so a module's callback can answer from any thread using what it
// captured. The settle is skipped if the generation changed or the context is gone.
void Bridge::settlePromise(const std::shared_ptr<fnd::RunLoop>& loop, Bridge* bridge, Generation generation,
                           std::uint64_t promiseId, bool resolved, nlohmann::json value, std::string code,
                           std::string message, std::optional<fnd::Error> error) {
    postToScript(loop, bridge, generation,
                 [=, value = std::move(value), error = std::move(error)](Bridge& self) mutable {
                     if (self.m_context)
                         self.m_context->settle(promiseId, resolved, std::move(value), code, message, error);
                 });
}

} // namespace js
