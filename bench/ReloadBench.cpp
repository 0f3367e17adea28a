// The developer's inner loop: the developer menu's Refresh (through the host) of a running 10 MB bundle,
// from the call to the new bundle's first statement, against a fresh bare engine context evaluating
// the same source. The bundle comes from the loopback server, as from a packager, and then from a
// file; the baseline is shown with and without fetching (libcurl) or reading it.
//
// The reloads run in one long-lived process, a server of reloads that this process drives over pipes:
// it is told "reload", answers with the reload's row, and between two reloads one baseline runs in a
// fresh process. So reload and baseline alternate in time, on the same pinned CPUs.
//
//   ORVI_BENCH_CPUS=6,7 build/default/bench/bench_reload [reloads]

#include "BenchLoad.h"
#include "BenchSupport.h"
#include "ChildProcess.h"

#include "BrovakNative/AppRunner.h"
#include "BrovakNative/BrovakApp.h"
#include "BrovakNative/NativeModuleRegistration.h"
#include "device/DeviceApplicationDelegate.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/script/Bridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string appTail =
    "AppRegistry.registerComponent('App', function () { return function () { return null; }; });\n";

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs the main loop until this process is quiet (below a tenth of a CPU over 25 ms): what the last
// load left running, such as the old context's teardown, does not then run beside the baseline.
// Answers how long that took.
double settle(const std::shared_ptr<fnd::RunLoop>& main) {
    const long long start = bench::nowNs();
    for (int i = 0; i < 800; ++i) {
        const double before = processCpuMs();
        main->runFor(std::chrono::milliseconds(25));
        if (processCpuMs() - before < 2.5)
            break;
    }
    return bench::msBetween(start, bench::nowNs());
}

// Starts the app through the host and answers "ready" once its first load has run; then, for every
// "reload" line on its input, reloads it and answers one row: the time to the first statement, the
// steps of the bridge's load from the call, the time it then took to become quiet, and the first
// statement's CPU. Ends at "quit"
// or at the end of its input.
[[noreturn]] void serveReloads(const std::string& url) {
    bench::registerBenchProbe();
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
        bench::fail("reload: the first load did not finish");
    settle(main);
    std::printf("ready\n");
    std::fflush(stdout);
    int count = 1;
    for (std::string line; std::getline(std::cin, line) && line != "quit";) {
        if (line != "reload")
            bench::fail("reload server: not a command: \"" + line + "\"");
        bench::markNs() = 0;
        const long long start = bench::nowNs();
        runner->reload();
        main->runUntil([&] { return bench::markNs().load() != 0; }, std::chrono::seconds(120));
        if (bench::markNs() == 0)
            bench::fail("reload: the bundle did not run");
        const long long mark = bench::markNs();
        if (!loaded(++count) || runner->getBridge()->loadCount() < count)
            bench::fail("reload: the bundle did not finish");
        auto times = runner->getBridge()->loadTimes();
        const double quiet = settle(main);
        std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %d\n", bench::msBetween(start, mark),
                    bench::msSince(start, times.started), bench::msSince(start, times.contextReady),
                    bench::msSince(start, times.fetched), bench::msSince(start, times.received),
                    bench::msSince(start, times.sourceReady), quiet, bench::markCpu().load());
        std::fflush(stdout);
    }
    // The process ends here; tearing the app down is not what is measured.
    std::filesystem::remove_all(root);
    std::_Exit(0);
}

// libcurl fetches the bundle (or it is read from its file), then a fresh bare context evaluates it to
// its first statement. Prints the fetch and the evaluation (context, source string, run to the first
// statement), in ms.
void runBaseline(const std::string& url) {
    bench::rejoinCpus();
    const long long start = bench::nowNs();
    std::string body;
    if (url.rfind("file://", 0) == 0)
        body = bench::readFileUrl(url);
    else if (bench::httpGet(url, body) != 200)
        bench::fail("baseline: fetch failed");
    const long long fetched = bench::nowNs();
    // The rest of the bundle needs the registry of the host's prelude; its first statement does not.
    bench::evaluateInBareContext(body, false);
    std::printf("%.3f %.3f %d\n", bench::msBetween(start, fetched),
                bench::msBetween(fetched, bench::markNs()), bench::markCpu().load());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "serve")
        serveReloads(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "baseline") {
        runBaseline(argv[2]);
        return 0;
    }

    const std::string cpus = bench::pinCpus();
    const std::size_t size = 10 * 1024 * 1024;
    const int reloads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string source = bench::makeBundle(size, bench::markStatement, appTail);
    support::LoopbackServer server;
    // Plain bytes, as in the load benchmark: compressed for one side only would not compare.
    support::LoopbackAnswer answer;
    answer.body = source;
    answer.contentType = "application/octet-stream";
    server.answer("/index.bundle", std::move(answer));
    const std::string url = server.url("/index.bundle");
    const std::string self = bench::selfPath();

    auto dir = std::filesystem::temp_directory_path() / ("orvi-reload-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = (dir / "index.bundle").string();
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f || std::fwrite(source.data(), 1, source.size(), f) != source.size() || std::fclose(f) != 0)
            bench::fail("cannot write " + file);
    }
    const std::string fileUrl = "file://" + file;

    std::printf("%s\n", cpus.c_str());
    std::printf("bundle: %.1f MB; per address, %d reloads in one process, each followed by a baseline in "
                "a fresh process\n",
                size / 1e6, reloads);
    std::fflush(stdout);
    for (const auto& address : {url, fileUrl}) {
        std::vector<bench::Row> rows, bases;
        {
            bench::ChildProcess reloader(self, {"serve", address}, true);
            if (reloader.readLine() != "ready")
                bench::fail("the reload server did not start");
            for (int i = 0; i < reloads; ++i) {
                reloader.sendLine("reload");
                auto line = reloader.readLine();
                if (!line)
                    bench::fail("the reload server ended before its reload " + std::to_string(i + 1));
                rows.push_back(bench::parseRow(*line));
                bases.push_back(
                    bench::runChild(self, {"baseline", address}, static_cast<int>(rows.back().at(7)))
                        .rows.at(0));
            }
            reloader.sendLine("quit");
            reloader.wait();
        }

        const bool http = address == url;
        const auto reload = bench::column(rows, 0);
        const auto evaluate = bench::column(bases, 1);
        std::vector<double> withFetch;
        for (const auto& b : bases)
            withFetch.push_back(b.at(0) + b.at(1));
        std::printf("\n%s\n", address.c_str());
        bench::printHeader("reload to first statement (ms)");
        bench::printSide("Refresh through the host", reload);
        bench::printSide(http ? "libcurl fetch + fresh bare context" : "file read + fresh bare context",
                         withFetch);
        bench::printSide("fresh bare context alone", evaluate);
        std::printf("  to the %s + bare context:\n", http ? "fetch" : "read");
        bench::printRatios(reload, withFetch, 1.05);
        bench::printCpus(bench::column(rows, 7), bench::column(bases, 2), reload, withFetch);
        std::printf("  to the bare context alone: pair ratio median %.3f\n",
                    bench::pairRatioMedian(reload, evaluate));
        std::printf("  reload steps, ms from the call (min median max):\n");
        const char* steps[] = {"address asked", "context ready", "fetched", "on script thread",
                               "source made"};
        for (std::size_t i = 0; i < 5; ++i) {
            if (!http && (i == 2 || i == 3))
                continue;
            bench::printSide(std::string("  ") + steps[i], bench::column(rows, i + 1));
        }
        bench::printSide("  quiet again after the load", bench::column(rows, 6));
        std::printf("  baseline steps, ms (min median max):\n");
        bench::printSide(http ? "  fetch" : "  read", bench::column(bases, 0));
        bench::printSide("  context + source + run", evaluate);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
