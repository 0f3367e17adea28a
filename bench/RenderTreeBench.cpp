// bench_render_tree [rounds]: AppRegistry.render of a tree of 10,000 nodes (a list of rows) and of one
// 10,000 levels deep, from the call in the script to the views laid out in the root view, against the
// floor of the same tree serialised to JSON and parsed back once (JSON.parse(JSON.stringify(tree)) in
// the same context). Both sides start on the main thread with a task for the script thread and end
// when the main thread hears back, so the two hops cost both the same. Goal: at most 3 times the floor.
#include "BenchSupport.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/script/Bridge.h"
#include "platform/script/RootView.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Both builders hit the node count exactly, which is what the check in main expects. list adds
// rows of three nodes while 3 × rows + 1 < nodes, so 10,000 nodes give 3,333 rows plus the root.
// deep makes nodes − 1 Views around one Text, and every 50th level gets a padding of 1. prepare
// keeps the tree on globalThis so show and floor work on the same object, and show uses the
// rootTag captured when the registered component ran.
const char* bundleSource = R"JS(
// A list of rows: each a View with a style and a handler around two Texts (3 nodes a row).
function list(nodes) {
    const rows = [];
    for (let i = 0; rows.length * 3 + 1 < nodes; ++i) {
        rows.push({ type: 'View', props: { testID: 'row_' + i, onPress: () => {}, style: { padding: 8, backgroundColor: '#F4F4F4' } },
                    children: [{ type: 'Text', props: { text: 'Row ' + i, style: { fontWeight: 'bold' } } },
                               { type: 'Text', props: { text: 'Detail of row ' + i, style: { color: '#666666', fontSize: 13 } } }] });
    }
    return { type: 'View', props: { testID: 'list', style: { flex: 1 } }, children: rows };
}
// One node inside the other, a Text at the bottom.
function deep(nodes) {
    let node = { type: 'Text', props: { testID: 'bottom', text: 'The bottom' } };
    for (let i = nodes - 2; i >= 0; --i)
        node = { type: 'View', props: { testID: 'level_' + i, style: { padding: i % 50 ? 0 : 1 } }, children: [node] };
    return node;
}
let rootTag = 0;
globalThis.prepare = (kind, nodes) => { globalThis.prepared = kind === 'deep' ? deep(nodes) : list(nodes); return 1; };
globalThis.show = () => { AppRegistry.render(rootTag, globalThis.prepared); return 1; };
globalThis.floor = () => { const copy = JSON.parse(JSON.stringify(globalThis.prepared)); return copy ? 1 : 0; };
AppRegistry.registerComponent('App', () => (props) => { rootTag = props.rootTag; return 'ready'; });
)JS";

// Hands the bridge the file URL of the bundle that main writes before the bridge is created.
class Delegate : public js::BridgeDelegate {
public:
    explicit Delegate(fnd::Url url) : m_url(std::move(url)) {}
    std::optional<fnd::Url> bundleURL(js::Bridge&) override { return m_url; }

private:
    fnd::Url m_url;
};

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB; it is the process's
// high-water mark, so it can only grow from one tree to the next.
double peakMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

} // namespace

int main(int argc, char** argv) {
    // A missing argument gives 15 rounds; a non-number or a value below 1 gives 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    constexpr int nodes = 10000;
    std::printf("%s\n", bench::pinCpus().c_str());

    // The process id in the name keeps parallel runs from sharing a home directory.
    const auto home =
        std::filesystem::temp_directory_path() / ("bench-render-tree-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    fnd::AppContainer::setHome(home.string());
    const auto bundlePath = home / "index.bundle";
    std::ofstream(bundlePath) << bundleSource;

    auto main = fnd::RunLoop::main();
    auto delegate = std::make_shared<Delegate>(fnd::Url::fileURLWithPath(bundlePath.string()));
    auto bridge = js::Bridge::create(delegate);
    auto root = js::RootView::create(bridge, "App", nullptr, ui::Rect(0, 0, 375, 667));
    // The root view's content view appears once the registered component has run, which is also
    // when the script's rootTag is set, so show cannot render into tag 0.
    if (!main->runUntil([&] { return root->contentView() != nullptr; }, std::chrono::seconds(30)))
        bench::fail("the application did not show itself");

    Clock::time_point shownAt{};
    // Records when the bridge reports a render, which is the end of the render side; the call's
    // own answer comes earlier.
    auto observer = fnd::NotificationCenter::defaultCenter().addObserver(
        js::Bridge::didRenderNotification, bridge.get(),
        [&](const fnd::Notification&) { shownAt = Clock::now(); });

    // Queues the function on the script thread and spins the main loop until the answer callback
    // sets the flag, then returns the time the main loop saw it. Both the floor and the render
    // start from the main thread this way.
    auto call = [&](const std::string& function, nlohmann::json args) {
        bool answered = false;
        bridge->enqueueCall(function, std::move(args),
                            [&](std::optional<nlohmann::json>) { answered = true; });
        if (!main->runUntil([&] { return answered; }, std::chrono::seconds(120)))
            bench::fail(function + " did not answer");
        return Clock::now();
    };

    for (const char* kind : {"list", "deep"}) {
        call("prepare", {kind, nodes});
        std::vector<double> render, floor;
        const double before = peakMiB();
        // One round of each first: the engine compiles its code.
        for (int r = -1; r < rounds; ++r) {
            auto start = Clock::now();
            // Resets to the zero time point, so a notification left from an earlier round cannot
            // end this one.
            shownAt = {};
            call("show", nlohmann::json::array());
            if (!main->runUntil([&] { return shownAt != Clock::time_point{}; }, std::chrono::seconds(120)))
                bench::fail("the tree was not shown");
            // Every round checks that the root view holds exactly the 10,000 nodes the script
            // built, so a partial render fails instead of being timed.
            if (root->tree().nodes.size() != static_cast<std::size_t>(nodes))
                bench::fail("the root view shows " + std::to_string(root->tree().nodes.size()) + " nodes");
            // Measured up to the notification, not to the call's return, so the time includes
            // laying out the views.
            const double renderMs = std::chrono::duration<double, std::milli>(shownAt - start).count();
            start = Clock::now();
            const double floorMs =
                std::chrono::duration<double, std::milli>(call("floor", nlohmann::json::array()) - start)
                    .count();
            // Round −1 warms the engine up and is thrown away, so each side keeps exactly `rounds`
            // samples.
            if (r >= 0) {
                render.push_back(renderMs);
                floor.push_back(floorMs);
            }
        }
        bench::printHeader(std::string("AppRegistry.render of ") + std::to_string(nodes) + " nodes, " +
                           (std::string(kind) == "deep" ? "10,000 levels deep" : "a list of rows") + " (ms)");
        bench::printSide("render to views laid out", render);
        bench::printSide("floor: JSON round trip", floor);
        // A ratio of render over floor above 3 misses the goal.
        bench::printRatios(render, floor, 3);
        std::printf("  peak memory %.0f MiB (%.0f MiB before this tree's rounds)\n", peakMiB(), before);
    }

    // The observer goes before the root view and the bridge, and the root view is released before
    // the bridge is invalidated; the temporary home is removed last.
    fnd::NotificationCenter::defaultCenter().removeObserver(observer);
    root = nullptr;
    bridge->invalidate();
    bridge = nullptr;
    std::filesystem::remove_all(home);
    return 0;
}
