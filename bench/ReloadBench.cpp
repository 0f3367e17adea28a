// The developer's inner loop: the developer menu's Refresh (through the host) of a running 10 MB bundle,
// from the call to the new bundle's first statement, against a fresh bare engine context evaluating
// the same source. The bundle comes from the loopback server, as from a packager; the baseline is
// shown with and without fetching it (libcurl). Each baseline sample runs in a fresh process; the
// reloads run one after another in one process, each once the bundle before it has run to its end.
//
//   build/default/bench/bench_reload [reloads]

#include "BrovakNative/AppRunner.h"
#include "BrovakNative/BrovakApp.h"
#include "BrovakNative/NativeModuleRegistration.h"
#include "device/DeviceApplicationDelegate.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/script/Bridge.h"
#include "platform/script/ModuleRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"

#include <JavaScriptCore/JavaScript.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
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

double msSince(long long startNs, Clock::time_point t) {
    return (std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() - startNs) /
           1e6;
}

// The first statement calls mark(); the rest is plain code of the size of a large app bundle, and at
// its end the application the host's root view runs.
std::string makeBundle(std::size_t bytes) {
    std::string source = "NativeModules.BenchProbe.mark();\n";
    std::size_t i = 0;
    while (source.size() < bytes) {
        source += "function f" + std::to_string(i) + "(a, b) { var s = 'value " + std::to_string(i) +
                  "'; return a + b * " + std::to_string(i % 97) + " + s.length; }\n";
        ++i;
    }
    source += "AppRegistry.registerComponent('App', function () { return function () { return null; }; });\n";
    return source;
}

class BenchProbe : public js::NativeModule {
public:
    double mark() {
        g_markNs = nowNs();
        return 0;
    }
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::_Exit(2);
}

// Starts the app through the host, then reloads it `reloads` times. Prints one line per reload: the
// time to the first statement, then the steps of the bridge's load from the call.
[[noreturn]] void runReloads(const std::string& url, int reloads) {
    js::ModuleRegistry::registerModule(
        js::ModuleClass{"BenchProbe",
                        [] { return std::make_shared<BenchProbe>(); },
                        {js::exportMethod("", "mark", &BenchProbe::mark, true)},
                        false});
    auto root = std::filesystem::temp_directory_path() / ("orvi-reload-" + std::to_string(::getpid()));
    fnd::AppContainer::setHome((root / "home").string());
    fnd::Bundle::setMainBundlePath(ORVI_RESOURCES_DIR);
    registerBrovakNativeModules();
    auto delegate = std::make_shared<DeviceApplicationDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    auto launcher = ui::Window::create();
    launcher->setRootViewController(ui::ViewController::create());
    launcher->makeKeyAndVisible();
    delegate->setWindow(launcher);

    auto runner = AppRunner::instance();
    runner->start(BrovakApp::create(*fnd::Url::fromString(url),
                                    *fnd::Url::fromString("http://127.0.0.1:8081/"), WarningsFilter::all));
    auto main = fnd::RunLoop::main();
    auto loaded = [&](int count) {
        return main->runUntil(
            [&] {
                auto bridge = runner->getBridge();
                return bridge &&
                       (bridge->loadCount() >= count || bridge->state() == js::Bridge::State::failed);
            },
            std::chrono::seconds(120));
    };
    if (!loaded(1) || runner->getBridge()->loadCount() < 1)
        fail("reload: the first load did not finish");
    for (int i = 0; i < reloads; ++i) {
        g_markNs = 0;
        long long start = nowNs();
        runner->reload();
        main->runUntil([&] { return g_markNs.load() != 0; }, std::chrono::seconds(120));
        if (g_markNs == 0)
            fail("reload: the bundle did not run");
        const long long mark = g_markNs;
        if (!loaded(i + 2))
            fail("reload: the bundle did not finish");
        auto times = runner->getBridge()->loadTimes();
        std::printf("%.3f %.3f %.3f %.3f %.3f %.3f\n", (mark - start) / 1e6, msSince(start, times.started),
                    msSince(start, times.contextReady), msSince(start, times.fetched),
                    msSince(start, times.received), msSince(start, times.sourceReady));
        std::fflush(stdout);
    }
    // The process ends here; tearing the app down is not what is measured.
    std::filesystem::remove_all(root);
    std::_Exit(0);
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void fetchWithCurl(const std::string& url, std::string& body) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || status != 200)
        fail("baseline: fetch failed");
}

JSValueRef markFunction(JSContextRef ctx, JSObjectRef, JSObjectRef, std::size_t, const JSValueRef[],
                        JSValueRef*) {
    g_markNs = nowNs();
    return JSValueMakeUndefined(ctx);
}

// libcurl fetches the bundle (or it is read from its file), then a fresh bare context evaluates it to
// its first statement. Prints the fetch and the evaluation (context, source string, run to the first
// statement), in ms.
void runBaseline(const std::string& url) {
    long long start = nowNs();
    std::string body;
    if (url.rfind("file://", 0) == 0) {
        std::FILE* f = std::fopen(url.substr(7).c_str(), "rb");
        if (!f)
            fail("baseline: no file");
        char chunk[1 << 16];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            body.append(chunk, n);
        std::fclose(f);
    } else {
        fetchWithCurl(url, body);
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
    // The rest of the bundle needs the registry of the host's prelude; its first statement does not.
    JSStringRef source = JSStringCreateWithUTF8CString(body.c_str());
    JSEvaluateScript(ctx, source, nullptr, nullptr, 1, nullptr);
    if (g_markNs == 0)
        fail("baseline: the source did not run");
    std::printf("%.3f %.3f\n", (fetched - start) / 1e6, (g_markNs - fetched) / 1e6);
}

std::vector<std::vector<double>> runChild(const char* self, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0)
        fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ) != 0)
        fail("spawn");
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("a measuring run failed");
    std::vector<std::vector<double>> rows;
    std::size_t pos = 0;
    while (pos < out.size()) {
        auto end = out.find('\n', pos);
        if (end == std::string::npos)
            end = out.size();
        std::vector<double> row;
        const char* p = out.c_str() + pos;
        for (char* next = nullptr;; p = next) {
            double v = std::strtod(p, &next);
            if (next == p || next > out.c_str() + end)
                break;
            row.push_back(v);
        }
        if (!row.empty())
            rows.push_back(row);
        pos = end + 1;
    }
    return rows;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

std::vector<double> column(const std::vector<std::vector<double>>& rows, std::size_t i) {
    std::vector<double> out;
    for (const auto& r : rows)
        out.push_back(i < r.size() ? r[i] : 0);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "reloads")
        runReloads(argv[2], std::max(1, std::atoi(argv[3])));
    if (argc == 3 && std::string(argv[1]) == "baseline") {
        runBaseline(argv[2]);
        return 0;
    }

    const std::size_t size = 10 * 1024 * 1024;
    const int reloads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    support::LoopbackServer server;
    // Plain bytes, as in the load benchmark: compressed for one side only would not compare.
    support::LoopbackAnswer answer;
    answer.body = makeBundle(size);
    answer.contentType = "application/octet-stream";
    server.answer("/index.bundle", std::move(answer));
    const std::string url = server.url("/index.bundle");
    const char* self = "/proc/self/exe";
    char path[4096] = {};
    if (readlink(self, path, sizeof path - 1) > 0)
        self = path;

    auto dir = std::filesystem::temp_directory_path() / ("orvi-reload-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = (dir / "index.bundle").string();
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        const auto source = makeBundle(size);
        std::fwrite(source.data(), 1, source.size(), f);
        std::fclose(f);
    }
    const std::string fileUrl = "file://" + file;

    std::printf("bundle: %.1f MB; %d reloads in one process per address; the baselines in fresh processes "
                "before and after\n",
                size / 1e6, reloads);
    for (const auto& address : {url, fileUrl}) {
        // The baselines before and after the reloads' process, so that both see the same machine.
        std::vector<std::vector<double>> bases;
        auto baseline = [&] { bases.push_back(runChild(self, {"baseline", address}).at(0)); };
        for (int i = 0; i < (reloads + 1) / 2; ++i)
            baseline();
        auto rows = runChild(self, {"reloads", address, std::to_string(reloads)});
        for (int i = 0; i < reloads / 2 + 1; ++i)
            baseline();

        const bool http = address == url;
        auto reload = spread(column(rows, 0));
        auto evaluate = spread(column(bases, 1));
        std::vector<double> totals;
        for (const auto& b : bases)
            totals.push_back(b[0] + b[1]);
        auto withFetch = spread(totals);
        std::printf("\n%s\n", address.c_str());
        std::printf("reload to first statement (ms)       min     median  max\n");
        std::printf("  Refresh through the host        %8.1f %8.1f %8.1f\n", reload.min, reload.median,
                    reload.max);
        std::printf("  %s + fresh bare context %8.1f %8.1f %8.1f\n", http ? "libcurl fetch" : "file read    ",
                    withFetch.min, withFetch.median, withFetch.max);
        std::printf("  fresh bare context alone        %8.1f %8.1f %8.1f\n", evaluate.min, evaluate.median,
                    evaluate.max);
        std::printf("  ratio %.3f to %s + bare context (goal <= 1.05); %.3f to the bare context alone\n",
                    reload.median / withFetch.median, http ? "fetch" : "read",
                    reload.median / evaluate.median);
        std::printf("  reload steps, median ms from the call:");
        const char* steps[] = {"address asked", "context ready", "fetched", "on script thread",
                               "source made"};
        for (std::size_t i = 0; i < 5; ++i) {
            if (!http && (i == 2 || i == 3))
                continue;
            std::printf(" %s %.1f;", steps[i], spread(column(rows, i + 1)).median);
        }
        std::printf("\n  baseline steps, median ms: %s %.1f, context + source + run %.1f\n",
                    http ? "fetch" : "read", spread(column(bases, 0)).median, evaluate.median);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
