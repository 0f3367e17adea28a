// The launcher's whole road for a 10 MB app: from a QR picture of the app's loopback address held up to
// the camera, through the address probe, the stored settings, the app screen and the host, until the
// app's bundle runs its first statement. Against, in the same run: a libcurl GET of the probe address
// plus the bundle-load baseline (libcurl fetching the bundle and a bare engine context evaluating it).
// Each measurement runs in a fresh child process, so that the host and its caches are new each time;
// the parent only serves the app. Launcher and baseline alternate, on the same pinned CPUs.
//
//   ORVI_BENCH_CPUS=6,7 build/default/bench/bench_open_app [rounds]

#include "BenchLoad.h"
#include "BenchSupport.h"

#include "BrovakNative/AppRunner.h"
#include "BrovakNative/NativeModuleRegistration.h"
#include "Orvitane/LauncherClasses.h"
#include "Orvitane/OpenApp/LaunchAppViewController.h"
#include "Orvitane/SwipeBackNavigationController.h"
#include "device/DeviceApplicationDelegate.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/foundation/RunLoop.h"
#include "platform/script/Bridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QrPicture.h"
#include "tests/support/TempContainer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string appTail = "if (typeof AppRegistry !== 'undefined') AppRegistry.registerComponent('App', "
                            "function () { return 'bench app'; });\n";

// Leaves the process at once afterwards: the host's threads stay up, and tearing them down is not
// what is measured.
[[noreturn]] void runLauncher(const std::string& baseUrl) {
    support::TempContainer container{ORVI_RESOURCES_DIR};
    registerBrovakNativeModules();
    bench::registerBenchProbe();
    registerLauncherClasses();
    auto camera = av::CaptureDevice::create();
    av::CaptureDevice::setDefaultVideoDevice(camera);
    auto delegate = std::make_shared<DeviceApplicationDelegate>();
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

    const long long start = bench::nowNs();
    camera->present(*picture);
    fnd::RunLoop::main()->runUntil([] { return bench::markNs().load() != 0; }, std::chrono::seconds(120));
    if (bench::markNs() == 0)
        bench::fail("launcher: the bundle did not run");
    const long long mark = bench::markNs();
    // Total, then the host's load from the start: address asked (probe, store, push and host start
    // done), context ready, fetched, on the script thread, source made; last the first statement's CPU.
    auto bridge = AppRunner::instance()->getBridge();
    if (!bridge)
        bench::fail("launcher: no bridge");
    auto times = bridge->loadTimes();
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %d\n", bench::msBetween(start, mark),
                bench::msSince(start, times.started), bench::msSince(start, times.contextReady),
                bench::msSince(start, times.fetched), bench::msSince(start, times.received),
                bench::msSince(start, times.sourceReady), bench::markCpu().load());
    std::fflush(stdout);
    std::_Exit(0);
}

void runBaseline(const std::string& baseUrl) {
    bench::rejoinCpus();
    const long long start = bench::nowNs();
    std::string probe, body;
    if (bench::httpGet(baseUrl + "/components.json", probe) != 200)
        bench::fail("baseline: probe failed");
    const long long probed = bench::nowNs();
    if (bench::httpGet(baseUrl + "/n/index.bundle?platform=ios&dev=true&minify=false", body) != 200)
        bench::fail("baseline: fetch failed");
    const long long fetched = bench::nowNs();
    auto run = bench::evaluateInBareContext(body, true);
    // Total, then: probed, fetched, context ready, source made; last the first statement's CPU.
    std::printf("%.3f %.3f %.3f %.3f %.3f %d\n", bench::msBetween(start, bench::markNs()),
                bench::msBetween(start, probed), bench::msBetween(start, fetched),
                bench::msBetween(start, run.contextReadyNs), bench::msBetween(start, run.sourceReadyNs),
                bench::markCpu().load());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        if (std::string(argv[1]) == "launcher")
            runLauncher(argv[2]);
        runBaseline(argv[2]);
        return 0;
    }

    const std::string cpus = bench::pinCpus();
    const std::size_t size = 10 * 1024 * 1024;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    support::LoopbackServer server;
    server.answer("/components.json", 200, "{}");
    // Served as plain bytes: the loopback server would otherwise compress a text answer for the URL
    // session (which accepts compressed answers) but not for the bare baseline.
    support::LoopbackAnswer answer;
    answer.body = bench::makeBundle(size, bench::markStatement, appTail);
    answer.contentType = "application/octet-stream";
    server.answer("/n/index.bundle", std::move(answer));
    const std::string url = server.baseUrl();
    const std::string self = bench::selfPath();

    std::printf("%s\n", cpus.c_str());
    std::printf("app: %.1f MB bundle at %s, %d rounds of launcher then baseline, each in a fresh process\n",
                size / 1e6, url.c_str(), rounds);
    std::fflush(stdout);
    std::vector<bench::Row> launchers, bases;
    for (int i = 0; i < rounds; ++i) {
        launchers.push_back(bench::runChild(self, {"launcher", url}).rows.at(0));
        bases.push_back(
            bench::runChild(self, {"baseline", url}, static_cast<int>(launchers.back().at(6))).rows.at(0));
    }
    const auto launcherTimes = bench::column(launchers, 0), baseTimes = bench::column(bases, 0);
    bench::printHeader("QR held up to first statement (ms)");
    bench::printSide("launcher", launcherTimes);
    bench::printSide("libcurl probe + bundle + bare context", baseTimes);
    bench::printRatios(launcherTimes, baseTimes, 1.15);
    bench::printCpus(bench::column(launchers, 6), bench::column(bases, 5), launcherTimes, baseTimes);
    std::printf("stages, ms from the start (min median max):\n");
    const char* launcherStages[] = {"address asked", "context ready", "fetched", "on script thread",
                                    "source made"};
    for (std::size_t i = 0; i < 5; ++i)
        bench::printSide(std::string("launcher  ") + launcherStages[i], bench::column(launchers, i + 1));
    const char* baseStages[] = {"probed", "fetched", "context ready", "source made"};
    for (std::size_t i = 0; i < 4; ++i)
        bench::printSide(std::string("baseline  ") + baseStages[i], bench::column(bases, i + 1));
    return 0;
}
