/*
 * Times how long a script takes to reach its first statement. That statement calls a probe's
 * mark(), which stores the current CPU and the clock in shared atomics. The probe is reachable as
 * a registered native module on the bridge side, or as a plain NativeModules.BenchProbe object in
 * a bare engine context. The baseline's fetch helpers, a libcurl GET and a file read, are here
 * too.
 */
#include "BenchLoad.h"

#include "BenchSupport.h"

#include "platform/script/ModuleRegistry.h"
#include "platform/script/NativeModule.h"

#include <JavaScriptCore/JavaScript.h>
#include <curl/curl.h>

#include <cstdio>
#include <sched.h>

namespace bench {

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double msBetween(long long fromNs, long long toNs) {
    // Nanoseconds to milliseconds: from 1,000,000 to 3,500,000 gives 2.5.
    return (toNs - fromNs) / 1e6;
}

double msSince(long long fromNs, std::chrono::steady_clock::time_point t) {
    // The time point must come from steady_clock, as nowNs() does, for the two readings to be
    // comparable.
    return msBetween(fromNs,
                     std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}

std::atomic<long long>& markNs() {
    // Zero means no mark yet; evaluateInBareContext checks for it.
    static std::atomic<long long> mark{0};
    return mark;
}

std::atomic<int>& markCpu() {
    // -1 means no mark yet.
    static std::atomic<int> cpu{-1};
    return cpu;
}

namespace {

class BenchProbe : public js::NativeModule {
public:
    double mark() {
        markCpu() = sched_getcpu();
        markNs() = nowNs();
        return 0;
    }
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    // Returning size*count tells libcurl that every byte was taken; a smaller return would abort
    // the transfer.
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

JSValueRef markFunction(JSContextRef ctx, JSObjectRef, JSObjectRef, std::size_t, const JSValueRef[],
                        JSValueRef*) {
    markCpu() = sched_getcpu();
    markNs() = nowNs();
    return JSValueMakeUndefined(ctx);
}

} // namespace

void registerBenchProbe() {
    js::ModuleRegistry::registerModule(
        js::ModuleClass{"BenchProbe",
                        [] { return std::make_shared<BenchProbe>(); },
                        {js::exportMethod("", "mark", &BenchProbe::mark, true)},
                        false});
}

long httpGet(const std::string& url, std::string& body) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // A transport failure gives -1, while any HTTP status, even 404 or 500, is returned as it is.
    return rc == CURLE_OK ? status : -1;
}

std::string readFileUrl(const std::string& url) {
    const std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        fail("baseline: cannot open " + path);
    std::string body;
    char chunk[1 << 16];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        body.append(chunk, n);
    std::fclose(f);
    return body;
}

BareRun evaluateInBareContext(const std::string& source, bool mustComplete) {
    BareRun run;
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    JSObjectRef probe = JSObjectMake(ctx, nullptr, nullptr);
    JSStringRef markName = JSStringCreateWithUTF8CString("mark");
    JSObjectSetProperty(ctx, probe, markName, JSObjectMakeFunctionWithCallback(ctx, markName, markFunction),
                        0, nullptr);
    JSObjectRef modules = JSObjectMake(ctx, nullptr, nullptr);
    JSStringRef probeName = JSStringCreateWithUTF8CString("BenchProbe");
    JSObjectSetProperty(ctx, modules, probeName, probe, 0, nullptr);
    JSStringRef modulesName = JSStringCreateWithUTF8CString("NativeModules");
    JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), modulesName, modules, 0, nullptr);
    // Only the creation of the source string falls between contextReadyNs and sourceReadyNs.
    run.contextReadyNs = nowNs();
    JSStringRef script = JSStringCreateWithUTF8CString(source.c_str());
    run.sourceReadyNs = nowNs();
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx, script, nullptr, nullptr, 1, &exception);
    // markNs() still at zero means the first statement never called mark. An exception alone is
    // accepted unless mustComplete is set.
    if (markNs() == 0 || (mustComplete && exception))
        fail("baseline: the source did not run");
    // The process ends soon after; the context is not what is measured.
    return run;
}

} // namespace bench
