/*
 * Native modules the script tests call, registered once during static initialization. Most methods
 * write to a mutex-guarded journal, many naming the thread or queue they ran on, so a test can
 * check where the bridge dispatched a call. A global gate lets a test block TestModule::hold on
 * its queue until it opens the gate again. Of the four ModuleClass entries, only MainSetupModule
 * passes true as its last field.
 */
#include "tests/platform/script/TestModules.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/script/ScriptValue.h"

#include <condition_variable>

using namespace js;

namespace testmodules {

namespace {
std::mutex journalMutex;
std::vector<std::string> journal;

// Returns "main" on the main thread; otherwise the current dispatch queue's label, or "script"
// when no queue is current.
std::string where() {
    auto queue = fnd::DispatchQueue::current();
    return fnd::RunLoop::isMainThread() ? "main" : queue ? queue->label() : "script";
}

// Runs while the program loads, before any test. Because of the `ok &&` chain, a failed
// registration stops the later ones.
const bool registered = [] {
    bool ok = ModuleRegistry::registerModule(ModuleClass{
        "TestModule",
        [] { return std::make_shared<TestModule>(); },
        {
            exportMethod("", "echo:(any)value resolver:(resolve)resolve rejecter:(reject)reject",
                         &TestModule::echo),
            exportMethod(
                "", "fail:(text)code message:(text)message resolver:(resolve)resolve rejecter:(reject)reject",
                &TestModule::fail),
            exportMethod(
                "",
                "later:(number)seconds value:(any)value resolver:(resolve)resolve rejecter:(reject)reject",
                &TestModule::later),
            exportMethod(
                "",
                "types:(text)text number:(number)number flag:(flag)flag dictionary:(dictionary)dictionary "
                "list:(list)list maybe:(text?)maybe resolver:(resolve)resolve rejecter:(reject)reject",
                &TestModule::types),
            exportMethod("", "settleTwice:(resolve)resolve rejecter:(reject)reject",
                         &TestModule::settleTwice),
            exportMethod("", "resolveNothing:(resolve)resolve rejecter:(reject)reject",
                         &TestModule::resolveNothing),
            exportMethod("", "note:(text)text", &TestModule::note),
            exportMethod("add", "addNumber:(number)a to:(number)b", &TestModule::add, true),
            exportMethod("", "never:(resolve)resolve rejecter:(reject)reject", &TestModule::never),
            exportMethod("", "hold", &TestModule::hold),
            exportMethod("",
                         "base64Of:(text)text prefix:(text)prefix resolver:(resolve)resolve "
                         "rejecter:(reject)reject",
                         &TestModule::base64Of),
        },
        false});
    ok = ok && ModuleRegistry::registerModule(ModuleClass{
                   "MainSetupModule", [] { return std::make_shared<MainSetupModule>(); }, {}, true});
    ok = ok && ModuleRegistry::registerModule(
                   ModuleClass{"OffMainModule", [] { return std::make_shared<OffMainModule>(); }, {}, false});
    ok = ok && ModuleRegistry::registerModule(
                   ModuleClass{"TestEmitter", [] { return std::make_shared<TestEmitter>(); }, {}, false});
    return ok;
}();
} // namespace

// The gate lives outside the anonymous namespace and starts open, so hold() returns at once unless
// a test closed it.
std::mutex gateMutex;
std::condition_variable gateChanged;
bool gateOpen = true;

void Journal::add(std::string entry) {
    std::lock_guard lock(journalMutex);
    journal.push_back(std::move(entry));
}
std::vector<std::string> Journal::entries() {
    std::lock_guard lock(journalMutex);
    return journal;
}
void Journal::clear() {
    std::lock_guard lock(journalMutex);
    journal.clear();
}

void TestModule::echo(const nlohmann::json& value, PromiseResolve resolve, PromiseReject) {
    Journal::add("echo on " + where());
    // Hands the value back unchanged.
    resolve(value);
}

void TestModule::fail(const std::string& code, const std::string& message, PromiseResolve,
                      PromiseReject reject) {
    // The rejection carries the caller's code, a prefixed message and an error with domain, number
    // and description.
    reject(code, "TestModule: " + message, fnd::Error{"TestDomain", 7, "it broke"});
}

void TestModule::later(double seconds, const nlohmann::json& value, PromiseResolve resolve, PromiseReject) {
    // The queue is taken before scheduling, so the delayed answer runs on the same queue the call
    // came in on, which its journal entry then records.
    auto queue = fnd::DispatchQueue::current();
    Journal::add("later on " + where());
    queue->asyncAfter(fnd::seconds(seconds), [resolve, value] {
        Journal::add("later answers on " + where());
        resolve(value);
    });
}

void TestModule::types(const std::string& text, double number, bool flag, const nlohmann::json& dictionary,
                       const nlohmann::json& list, std::optional<std::string> maybe, PromiseResolve resolve,
                       PromiseReject) {
    Journal::add("types");
    resolve({{"text", text},
             {"number", number},
             {"flag", flag},
             {"dictionary", dictionary},
             {"list", list},
             {"maybe", maybe ? nlohmann::json(*maybe) : nlohmann::json()}});
}

void TestModule::settleTwice(PromiseResolve resolve, PromiseReject reject) {
    // Settles three times in a row, letting a test observe which settlement the bridge passes to
    // the script.
    resolve("first");
    resolve("second");
    reject("E_LATE", "too late", std::nullopt);
}

void TestModule::resolveNothing(PromiseResolve resolve, PromiseReject) {
    resolve(nullptr);
}

void TestModule::note(const std::string& text) {
    Journal::add("note " + text + " on " + where());
}

double TestModule::add(double a, double b) {
    Journal::add("add on " + where());
    return a + b;
}

void Gate::open() {
    {
        std::lock_guard lock(gateMutex);
        gateOpen = true;
    }
    gateChanged.notify_all();
}
void Gate::close() {
    std::lock_guard lock(gateMutex);
    gateOpen = false;
}
void Gate::wait() {
    std::unique_lock lock(gateMutex);
    // Returns immediately when the gate is already open, and otherwise sleeps until open() sets
    // the flag.
    gateChanged.wait(lock, [] { return gateOpen; });
}

void TestModule::hold() {
    // Journaled before blocking, so a test can tell that the call arrived while the queue is still
    // held.
    Journal::add("holding");
    Gate::wait();
}

void TestModule::base64Of(const std::string& text, const std::string& prefix, PromiseResolve resolve,
                          PromiseReject) {
    // Each character of the text becomes one byte before encoding.
    resolve(ScriptValue::base64Text(prefix, std::vector<std::uint8_t>(text.begin(), text.end())));
}

void TestModule::never(PromiseResolve, PromiseReject) {
    // Never settles the promise; only the journal shows the call arrived.
    Journal::add("never");
}

MainSetupModule::MainSetupModule() {
    Journal::add("MainSetupModule made on " + where());
}
nlohmann::json MainSetupModule::exportedConstants() {
    Journal::add("MainSetupModule constants on " + where());
    // ON_MAIN reports whether the constants were computed on the main thread.
    return {{"ON_MAIN", fnd::RunLoop::isMainThread()}};
}

OffMainModule::OffMainModule() {
    Journal::add("OffMainModule made on " + where());
}
nlohmann::json OffMainModule::exportedConstants() {
    Journal::add("OffMainModule constants on " + where());
    return {{"ON_MAIN", fnd::RunLoop::isMainThread()}};
}

void TestEmitter::fire(const std::string& name, std::optional<nlohmann::json> body) {
    // Journals the send result, e.g. "sent ping true" when sendEvent returns true.
    Journal::add(std::string("sent ") + name + " " + (sendEvent(name, std::move(body)) ? "true" : "false"));
}

} // namespace testmodules
