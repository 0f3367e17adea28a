// The launcher's whole road for a 10 MB app: from a QR picture of the app's loopback address held up to
// the camera, through the address probe, the stored settings, the app screen and the host, until the
// app's bundle runs its first statement. Against, in the same run: a libcurl GET of the probe address
// plus the bundle-load baseline (libcurl fetching the bundle and a bare engine context evaluating it).
// Each measurement runs in a fresh child process, so that the host and its caches are new each time;
// the parent only serves the app.

#include "BrovakNative/AppRunner.h"
#include "BrovakNative/NativeModuleRegistration.h"
#include "Orvitane/LauncherClasses.h"
#include "Orvitane/OpenApp/LaunchAppViewController.h"
#include "Orvitane/SwipeBackNavigationController.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/foundation/RunLoop.h"
#include "platform/script/ModuleRegistry.h"
#include "platform/script/NativeModule.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QrPicture.h"
#include "tests/support/TempContainer.h"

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

// The first statement calls mark(); the rest is plain code of the size of a large app bundle, which
// ends by registering the application the host runs.
std::string makeBundle(std::size_t bytes) {
    std::string source = "NativeModules.BenchProbe.mark();\n";
    std::size_t i = 0;
    while (source.size() < bytes) {
        source += "function f" + std::to_string(i) + "(a, b) { var s = 'value " + std::to_string(i) +
                  "'; return a + b * " + std::to_string(i % 97) + " + s.length; }\n";
        ++i;
    }
    source += "if (typeof AppRegistry !== 'undefined') AppRegistry.registerComponent('App', function () { "
              "return 'bench app'; });\n";
    return source;
}

class BenchProbe : public js::NativeModule {
public:
    double mark() {
        g_markNs = nowNs();
        return 0;
    }
};

class WindowKeeper : public ui::ApplicationDelegate {
public:
    bool respondsToWindow() const override { return true; }
    std::shared_ptr<ui::Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<ui::Window> window) override { m_window = std::move(window); }

private:
    std::shared_ptr<ui::Window> m_window;
};

// Leaves the process at once afterwards: the host's threads stay up, and tearing them down is not
// what is measured.
[[noreturn]] void runLauncher(const std::string& baseUrl) {
    support::TempContainer container{ORVI_RESOURCES_DIR};
    registerBrovakNativeModules();
    js::ModuleRegistry::registerModule(
        js::ModuleClass{"BenchProbe",
                        [] { return std::make_shared<BenchProbe>(); },
                        {js::exportMethod("", "mark", &BenchProbe::mark, true)},
                        false});
    registerLauncherClasses();
    auto camera = av::CaptureDevice::create();
    av::CaptureDevice::setDefaultVideoDevice(camera);
    auto delegate = std::make_shared<WindowKeeper>();
    ui::Application::shared()->setDelegate(delegate);

    auto screen = ui::Storyboard::named("OpenApp")->instantiateViewController("LaunchApp");
    auto window = ui::Window::create();
    window->setRootViewController(SwipeBackNavigationController::create(screen));
    window->makeKeyAndVisible();
    delegate->setWindow(window);
    AppRunner::instance();
    fnd::RunLoop::main()->runUntilIdle();

    const auto qr = support::QrPicture::code(nlohmann::json{{"url", baseUrl}}.dump());
    auto picture = av::Picture::fromPixels(qr.width(), qr.height(), av::PixelFormat::luminance, qr.pixels());
    if (!picture)
        std::_Exit(2);

    const long long start = nowNs();
    camera->present(*picture);
    fnd::RunLoop::main()->runUntil([] { return g_markNs.load() != 0; }, std::chrono::seconds(120));
    if (g_markNs == 0) {
        std::fprintf(stderr, "launcher: the bundle did not run\n");
        std::_Exit(2);
    }
    std::printf("%.6f\n", (g_markNs - start) / 1e9);
    std::fflush(stdout);
    std::_Exit(0);
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

long get(const std::string& url, std::string& body) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK ? status : -1;
}

JSValueRef markFunction(JSContextRef ctx, JSObjectRef, JSObjectRef, std::size_t, const JSValueRef[],
                        JSValueRef*) {
    g_markNs = nowNs();
    return JSValueMakeUndefined(ctx);
}

double runBaseline(const std::string& baseUrl) {
    const long long start = nowNs();
    std::string probe, body;
    if (get(baseUrl + "/components.json", probe) != 200 ||
        get(baseUrl + "/n/index.bundle?platform=ios&dev=true&minify=false", body) != 200) {
        std::fprintf(stderr, "baseline: fetch failed\n");
        std::exit(2);
    }
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    JSObjectRef probeObject = JSObjectMake(ctx, nullptr, nullptr);
    JSStringRef markName = JSStringCreateWithUTF8CString("mark");
    JSObjectSetProperty(ctx, probeObject, markName,
                        JSObjectMakeFunctionWithCallback(ctx, markName, markFunction), 0, nullptr);
    JSObjectRef modules = JSObjectMake(ctx, nullptr, nullptr);
    JSStringRef probeName = JSStringCreateWithUTF8CString("BenchProbe");
    JSObjectSetProperty(ctx, modules, probeName, probeObject, 0, nullptr);
    JSStringRef modulesName = JSStringCreateWithUTF8CString("NativeModules");
    JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), modulesName, modules, 0, nullptr);
    JSStringRef source = JSStringCreateWithUTF8CString(body.c_str());
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx, source, nullptr, nullptr, 1, &exception);
    if (exception || g_markNs == 0) {
        std::fprintf(stderr, "baseline: the source did not run\n");
        std::exit(2);
    }
    return (g_markNs - start) / 1e9;
}

// Runs this program again as a child in `mode` and reads the time it printed.
double measure(const char* self, const char* mode, const std::string& url) {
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
    char buffer[64] = {};
    ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s run failed\n", mode);
        std::exit(2);
    }
    return std::strtod(buffer, nullptr);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        if (std::string(argv[1]) == "launcher")
            runLauncher(argv[2]);
        std::printf("%.6f\n", runBaseline(argv[2]));
        return 0;
    }

    const std::size_t size = 10 * 1024 * 1024;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    support::LoopbackServer server;
    server.answer("/components.json", 200, "{}");
    // Served as plain bytes: the loopback server would otherwise compress a text answer for the URL
    // session (which accepts compressed answers) but not for the bare baseline.
    support::LoopbackAnswer answer;
    answer.body = makeBundle(size);
    answer.contentType = "application/octet-stream";
    server.answer("/n/index.bundle", std::move(answer));
    const std::string url = server.baseUrl();
    const char* self = "/proc/self/exe";
    char path[4096] = {};
    if (readlink(self, path, sizeof path - 1) > 0)
        self = path;

    std::vector<double> launcherTimes, baseTimes;
    for (int i = 0; i < rounds; ++i) {
        baseTimes.push_back(measure(self, "baseline", url));
        launcherTimes.push_back(measure(self, "launcher", url));
    }
    const double tLauncher = median(launcherTimes), tBase = median(baseTimes);
    std::printf("app: %.1f MB bundle at %s, %d rounds (medians)\n", size / 1e6, url.c_str(), rounds);
    std::printf("QR held up to first statement: launcher %.1f ms, libcurl probe + bundle + bare context "
                "%.1f ms, ratio %.3f (goal <= 1.15)\n",
                tLauncher * 1e3, tBase * 1e3, tLauncher / tBase);
    return 0;
}
