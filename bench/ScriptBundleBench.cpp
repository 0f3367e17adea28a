// A 10 MB bundle served from the loopback server, from asking for it to its first statement running:
// the script host's bridge against libcurl fetching the same bytes plus a bare engine context
// evaluating the same source. Each measurement runs in a fresh child process, so that its peak memory
// is its own; the parent only serves the bundle.

#include "platform/foundation/RunLoop.h"
#include "platform/script/Bridge.h"
#include "platform/script/ModuleRegistry.h"
#include "tests/support/LoopbackServer.h"

#include <JavaScriptCore/JavaScript.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
std::atomic<long long> g_markNs{0};

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The first statement calls mark(); the rest is plain code of the size of a large app bundle.
std::string makeBundle(std::size_t bytes) {
    std::string source = "NativeModules.BenchProbe.mark();\n";
    std::size_t i = 0;
    while (source.size() < bytes) {
        source += "function f" + std::to_string(i) + "(a, b) { var s = 'value " + std::to_string(i) +
                  "'; return a + b * " + std::to_string(i % 97) + " + s.length; }\n";
        ++i;
    }
    return source;
}

class BenchProbe : public js::NativeModule {
public:
    double mark() {
        g_markNs = nowNs();
        return 0;
    }
};

class Delegate : public js::BridgeDelegate {
public:
    explicit Delegate(std::string url) : m_url(std::move(url)) {}
    std::optional<fnd::Url> bundleURL(js::Bridge&) override { return fnd::Url::fromString(m_url); }

private:
    std::string m_url;
};

// Leaves the process at once afterwards: the bridge's threads stay up, and tearing them down is not
// what is measured.
[[noreturn]] void runBridge(const std::string& url) {
    js::ModuleRegistry::registerModule(
        js::ModuleClass{"BenchProbe",
                        [] { return std::make_shared<BenchProbe>(); },
                        {js::exportMethod("", "mark", &BenchProbe::mark, true)},
                        false});
    auto delegate = std::make_shared<Delegate>(url);
    long long start = nowNs();
    auto bridge = js::Bridge::create(delegate);
    fnd::RunLoop::main()->runUntil(
        [&] { return g_markNs.load() != 0 || bridge->state() == js::Bridge::State::failed; },
        std::chrono::seconds(120));
    if (g_markNs == 0) {
        std::fprintf(stderr, "bridge: the bundle did not run: %s\n",
                     bridge->errorScreen()->message().c_str());
        std::_Exit(2);
    }
    const long long mark = g_markNs;
    // Let the bundle finish, so that the peak covers the whole load.
    fnd::RunLoop::main()->runUntil([&] { return bridge->loadCount() > 0; }, std::chrono::seconds(120));
    auto times = bridge->loadTimes();
    auto at = [&](std::chrono::steady_clock::time_point t) {
        return (std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() - start) /
               1e6;
    };
    // Total, then the stages: address asked, context ready, fetched, on the script thread, source made.
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", (mark - start) / 1e6, at(times.started),
                at(times.contextReady), at(times.fetched), at(times.received), at(times.sourceReady));
    std::fflush(stdout);
    std::_Exit(0);
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

JSValueRef markFunction(JSContextRef ctx, JSObjectRef, JSObjectRef, std::size_t, const JSValueRef[],
                        JSValueRef*) {
    g_markNs = nowNs();
    return JSValueMakeUndefined(ctx);
}

void runBaseline(const std::string& url) {
    long long start = nowNs();
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || status != 200) {
        std::fprintf(stderr, "baseline: fetch failed\n");
        std::exit(2);
    }
    long long fetched = nowNs();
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
    long long contextReady = nowNs();
    JSStringRef source = JSStringCreateWithUTF8CString(body.c_str());
    long long sourceReady = nowNs();
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx, source, nullptr, nullptr, 1, &exception);
    if (exception || g_markNs == 0) {
        std::fprintf(stderr, "baseline: the source did not run\n");
        std::exit(2);
    }
    // Total, then the stages in the order of the bridge's: fetched, context ready, source made.
    std::printf("%.3f %.3f %.3f %.3f\n", (g_markNs - start) / 1e6, (fetched - start) / 1e6,
                (contextReady - start) / 1e6, (sourceReady - start) / 1e6);
}

struct Sample {
    std::vector<double> ms; // the total first, then the stages
    double peakMiB = 0;
};

// Runs this program again as a child in `mode` and reads its time and peak resident memory.
Sample measure(const char* self, const char* mode, const std::string& url) {
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string modeArg = mode;
    char* argv[] = {const_cast<char*>(self), modeArg.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0)
        std::exit(2);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[256] = {};
    ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s run failed\n", mode);
        std::exit(2);
    }
    Sample sample;
    sample.peakMiB = usage.ru_maxrss / 1024.0;
    char* p = buffer;
    for (char* end = nullptr;; p = end) {
        double v = std::strtod(p, &end);
        if (end == p)
            break;
        sample.ms.push_back(v);
    }
    return sample;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// Column `i` of every sample.
std::vector<double> column(const std::vector<Sample>& samples, std::size_t i) {
    std::vector<double> out;
    for (const auto& s : samples)
        out.push_back(i < s.ms.size() ? s.ms[i] : 0);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        if (std::string(argv[1]) == "bridge")
            runBridge(argv[2]);
        runBaseline(argv[2]);
        return 0;
    }

    const std::size_t size = 10 * 1024 * 1024;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    support::LoopbackServer server;
    // Served as plain bytes: the loopback server would otherwise compress a text answer for the URL
    // session (which accepts compressed answers) but not for the bare baseline.
    support::LoopbackAnswer answer;
    answer.body = makeBundle(size);
    answer.contentType = "application/octet-stream";
    server.answer("/index.bundle", std::move(answer));
    const std::string url = server.url("/index.bundle");
    const char* self = "/proc/self/exe";
    char path[4096] = {};
    if (readlink(self, path, sizeof path - 1) > 0)
        self = path;

    std::vector<Sample> bridges, bases;
    for (int i = 0; i < rounds; ++i) {
        bases.push_back(measure(self, "baseline", url));
        bridges.push_back(measure(self, "bridge", url));
    }
    auto tBridge = spread(column(bridges, 0)), tBase = spread(column(bases, 0));
    std::vector<double> bridgePeaks, basePeaks;
    for (const auto& s : bridges)
        bridgePeaks.push_back(s.peakMiB);
    for (const auto& s : bases)
        basePeaks.push_back(s.peakMiB);
    auto mBridge = spread(bridgePeaks), mBase = spread(basePeaks);
    std::printf("bundle: %.1f MB from %s, %d rounds, each in a fresh process\n", size / 1e6, url.c_str(),
                rounds);
    std::printf("time to first statement (ms)    min     median  max\n");
    std::printf("  bridge                     %8.1f %8.1f %8.1f\n", tBridge.min, tBridge.median, tBridge.max);
    std::printf("  libcurl + bare context     %8.1f %8.1f %8.1f\n", tBase.min, tBase.median, tBase.max);
    std::printf("  ratio of medians %.3f (goal <= 1.05)\n", tBridge.median / tBase.median);
    std::printf("stages, median ms from the start:\n");
    const char* bridgeStages[] = {"address asked", "context ready", "fetched", "on script thread",
                                  "source made"};
    for (std::size_t i = 0; i < 5; ++i)
        std::printf("  bridge    %-18s %8.1f\n", bridgeStages[i], spread(column(bridges, i + 1)).median);
    const char* baseStages[] = {"fetched", "context ready", "source made"};
    for (std::size_t i = 0; i < 3; ++i)
        std::printf("  baseline  %-18s %8.1f\n", baseStages[i], spread(column(bases, i + 1)).median);
    std::printf("peak memory (MiB)               min     median  max\n");
    std::printf("  bridge                     %8.1f %8.1f %8.1f\n", mBridge.min, mBridge.median, mBridge.max);
    std::printf("  libcurl + bare context     %8.1f %8.1f %8.1f\n", mBase.min, mBase.median, mBase.max);
    std::printf("  ratio of medians %.3f (goal <= 1.30)\n", mBridge.median / mBase.median);
    return 0;
}
