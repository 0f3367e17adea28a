/*
 * Test fixture for the script bridge. Each test gets a fresh home directory and empty console and
 * journal logs, and then builds a bridge with start() from a TestDelegate that hands out bundle
 * URLs in order. The helpers settled(), showsError(), waitConsole() and run() pump the manual
 * clock until a condition on `bridge` holds, so start() must come before any of them. TearDown
 * releases the bridge before the clock fixture tears down, then deletes the home directory.
 */
#pragma once

#include "platform/foundation/AppContainer.h"
#include "platform/log/ConsoleLog.h"
#include "platform/script/Bridge.h"
#include "tests/platform/script/TestModules.h"
#include "tests/support/ManualClockTest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Answers the bridge with the addresses it is given, the last one again once they run out.
class TestDelegate : public js::BridgeDelegate {
public:
    std::optional<fnd::Url> bundleURL(js::Bridge&) override {
        // Counted before the empty check, so a test sees every request even when no URL was given.
        ++asked;
        if (urls.empty())
            return std::nullopt;
        // With urls {a, b}: the 1st call gives a, the 2nd gives b, and the 3rd gives min(2, 1) =
        // index 1, so b again, as does every later call.
        return urls[std::min(static_cast<size_t>(asked - 1), urls.size() - 1)];
    }
    std::vector<fnd::Url> urls;
    int asked = 0;
};

class ScriptTest : public support::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The process id and the test name keep parallel test processes and different tests in
        // separate directories; remove_all clears anything left under the same name.
        home = std::filesystem::temp_directory_path() /
               ("script-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home);
        fnd::AppContainer::setHome(home.string());
        oslog::ConsoleLog::clear();
        testmodules::Journal::clear();
    }
    void TearDown() override {
        // The bridge is dropped first, so it goes away while the manual clock fixture still
        // stands.
        bridge.reset();
        ManualClockTest::TearDown();
        std::filesystem::remove_all(home);
    }

    // Reads each thread's name from the Linux per-process task list, and is true while any thread
    // with one of the two prefixes is alive; both prefixes fit within the 15-character names that
    // list keeps.
    static bool hostThreadsRunning() {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            // An rfind starting at position 0 that returns 0 is a starts-with test.
            if (name.rfind("js.", 0) == 0 || name.rfind("fnd.urlsession.", 0) == 0)
                return true;
        }
        return false;
    }

    static fnd::Url bundle(const std::string& name) {
        return fnd::Url::fileURLWithPath(std::string(ORVI_SOURCE_DIR) + "/tests/platform/script/bundles/" +
                                         name);
    }

    std::shared_ptr<js::Bridge> start(std::vector<fnd::Url> urls,
                                      nlohmann::json options = nlohmann::json::object()) {
        // A second start() replaces both delegate and bridge, so the earlier bridge loses this
        // fixture's reference.
        delegate = std::make_shared<TestDelegate>();
        delegate->urls = std::move(urls);
        bridge = js::Bridge::create(delegate, std::move(options));
        return bridge;
    }
    std::shared_ptr<js::Bridge> start(const fnd::Url& url) { return start(std::vector<fnd::Url>{url}); }

    // Until the bundle ran `loads` times or the bridge failed.
    bool settled(int loads = 1) {
        // This is also true when the bridge failed, so a caller that needs a successful load must
        // check state() itself.
        return pumpUntil(
            [&] { return bridge->loadCount() >= loads || bridge->state() == js::Bridge::State::failed; });
    }
    bool showsError() {
        return pumpUntil([&] { return bridge->errorScreen()->isShowing(); });
    }
    static bool hasConsole(const std::string& line) {
        auto m = oslog::ConsoleLog::messages();
        return std::find(m.begin(), m.end(), line) != m.end();
    }
    bool waitConsole(const std::string& line) {
        return pumpUntil([&] { return hasConsole(line); });
    }
    // Runs script in the bridge and waits for what it logs last.
    bool run(const std::string& script, const std::string& expectedLine) {
        // hasConsole searches every message since SetUp cleared the log, so a matching line logged
        // earlier in the test already ends the wait.
        bridge->enqueueScript(script);
        return waitConsole(expectedLine);
    }

    std::filesystem::path home;
    std::shared_ptr<TestDelegate> delegate;
    std::shared_ptr<js::Bridge> bridge;
};
