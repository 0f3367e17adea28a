// A 10 MB bundle served from the loopback server, from asking for it to its first statement running:
// the script host's bridge against libcurl fetching the same bytes plus a bare engine context
// evaluating the same source. Each measurement runs in a fresh child process, so that its peak memory
// is its own; the parent only serves the bundle. Bridge and baseline alternate, on the same pinned CPUs.
//
//   ORVI_BENCH_CPUS=6,7 build/default/bench/bench_script_bundle [rounds]

#include "BenchLoad.h"
#include "BenchSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/script/Bridge.h"
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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
    bench::registerBenchProbe();
    auto delegate = std::make_shared<Delegate>(url);
    const long long start = bench::nowNs();
    auto bridge = js::Bridge::create(delegate);
    fnd::RunLoop::main()->runUntil(
        [&] { return bench::markNs().load() != 0 || bridge->state() == js::Bridge::State::failed; },
        std::chrono::seconds(120));
    if (bench::markNs() == 0)
        bench::fail("bridge: the bundle did not run: " + bridge->errorScreen()->message());
    const long long mark = bench::markNs();
    // Let the bundle finish, so that the peak covers the whole load.
    fnd::RunLoop::main()->runUntil([&] { return bridge->loadCount() > 0; }, std::chrono::seconds(120));
    auto times = bridge->loadTimes();
    // Total, then the stages: address asked, context ready, fetched, on the script thread, source made;
    // last the CPU of the first statement.
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %d\n", bench::msBetween(start, mark),
                bench::msSince(start, times.started), bench::msSince(start, times.contextReady),
                bench::msSince(start, times.fetched), bench::msSince(start, times.received),
                bench::msSince(start, times.sourceReady), bench::markCpu().load());
    std::fflush(stdout);
    std::_Exit(0);
}

void runBaseline(const std::string& url) {
    bench::rejoinCpus();
    const long long start = bench::nowNs();
    std::string body;
    if (bench::httpGet(url, body) != 200)
        bench::fail("baseline: fetch failed");
    const long long fetched = bench::nowNs();
    auto run = bench::evaluateInBareContext(body, true);
    // Total, then the stages in the order of the bridge's: fetched, context ready, source made.
    std::printf("%.3f %.3f %.3f %.3f %d\n", bench::msBetween(start, bench::markNs()),
                bench::msBetween(start, fetched), bench::msBetween(start, run.contextReadyNs),
                bench::msBetween(start, run.sourceReadyNs), bench::markCpu().load());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        if (std::string(argv[1]) == "bridge")
            runBridge(argv[2]);
        runBaseline(argv[2]);
        return 0;
    }

    const std::string cpus = bench::pinCpus();
    const std::size_t size = 10 * 1024 * 1024;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    support::LoopbackServer server;
    // Served as plain bytes: the loopback server would otherwise compress a text answer for the URL
    // session (which accepts compressed answers) but not for the bare baseline.
    support::LoopbackAnswer answer;
    answer.body = bench::makeBundle(size, bench::markStatement, "");
    answer.contentType = "application/octet-stream";
    server.answer("/index.bundle", std::move(answer));
    const std::string url = server.url("/index.bundle");
    const std::string self = bench::selfPath();

    std::printf("%s\n", cpus.c_str());
    std::printf("bundle: %.1f MB from %s, %d rounds of bridge then baseline, each in a fresh process\n",
                size / 1e6, url.c_str(), rounds);
    std::fflush(stdout);
    std::vector<bench::ChildRun> bridges, bases;
    for (int i = 0; i < rounds; ++i) {
        bridges.push_back(bench::runChild(self, {"bridge", url}));
        bases.push_back(
            bench::runChild(self, {"baseline", url}, static_cast<int>(bridges.back().rows.at(0).at(6))));
    }
    auto rows = [](const std::vector<bench::ChildRun>& runs) {
        std::vector<bench::Row> out;
        for (const auto& r : runs)
            out.push_back(r.rows.at(0));
        return out;
    };
    auto peaks = [](const std::vector<bench::ChildRun>& runs) {
        std::vector<double> out;
        for (const auto& r : runs)
            out.push_back(r.peakMiB);
        return out;
    };
    const auto bridgeRows = rows(bridges), baseRows = rows(bases);
    const auto bridgeTimes = bench::column(bridgeRows, 0), baseTimes = bench::column(baseRows, 0);

    bench::printHeader("time to first statement (ms)");
    bench::printSide("bridge", bridgeTimes);
    bench::printSide("libcurl + bare context", baseTimes);
    bench::printRatios(bridgeTimes, baseTimes, 1.05);
    bench::printCpus(bench::column(bridgeRows, 6), bench::column(baseRows, 4), bridgeTimes, baseTimes);
    std::printf("stages, ms from the start (min median max):\n");
    const char* bridgeStages[] = {"address asked", "context ready", "fetched", "on script thread",
                                  "source made"};
    for (std::size_t i = 0; i < 5; ++i)
        bench::printSide(std::string("bridge    ") + bridgeStages[i], bench::column(bridgeRows, i + 1));
    const char* baseStages[] = {"fetched", "context ready", "source made"};
    for (std::size_t i = 0; i < 3; ++i)
        bench::printSide(std::string("baseline  ") + baseStages[i], bench::column(baseRows, i + 1));
    bench::printHeader("peak memory (MiB)");
    bench::printSide("bridge", peaks(bridges));
    bench::printSide("libcurl + bare context", peaks(bases));
    bench::printRatios(peaks(bridges), peaks(bases), 1.30);
    return 0;
}
