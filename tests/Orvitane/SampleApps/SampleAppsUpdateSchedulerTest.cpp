/*
 * Tests the scheduler that periodically checks a catalogue URL, using the interval, tolerance and
 * URL read from the main bundle's information list. Each test installs an information list with
 * useBundle, moves the manual clock with advance, and watches the log lines of each category and
 * the requests a LoopbackServer receives. A check logs "Checking" on the tick and logs its result
 * later from the session's queue. Tests therefore pump until checkRunning clears before advancing
 * again; otherwise a tick could still see the previous check as running.
 */
#include "Orvitane/SampleApps/SampleAppsUpdateScheduler.h"
#include "tests/Orvitane/SampleApps/CatalogueTest.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

using support::LoopbackServer;

class SampleAppsUpdateSchedulerTest : public catalogue_test::CatalogueTest {
protected:
    // Gives tests the timer itself, so that its interval, tolerance and fire date can be checked
    // without calling run.
    static std::shared_ptr<fnd::Timer> scheduleTimer() { return SampleAppsUpdateScheduler::scheduleTimer(); }
    // The check says it has downloaded just before it ends, on the session's queue.
    bool checkEnded() {
        // The "Downloaded" line comes just before the flag clears, so seeing the line is not
        // enough; this waits for the flag to drop.
        return pumpUntil([] { return !SampleAppsUpdateScheduler::checkRunning().load(); });
    }
};

// The timer is never stopped, so each interval gets a process of its own.
class SampleAppsUpdateSchedulerTimingTest : public SampleAppsUpdateSchedulerTest,
                                            public ::testing::WithParamInterface<nlohmann::json> {};

TEST_P(SampleAppsUpdateSchedulerTimingTest, TheFirstCheckComesOneIntervalAfterRunThenEveryInterval) {
    LoopbackServer server;
    server.answer("/catalogue.json", 200, R"({"apps": []})");
    const nlohmann::json interval = GetParam();
    useBundle("Catalogue", {{"SampleAppsUpdateURL", server.url("/catalogue.json")},
                            {"SampleAppsUpdateIntervalInSeconds", interval},
                            {"SampleAppsUpdateToleranceInSeconds", 60}});
    // get<double> reads both parameters; with 90.5 the first advance moves 89.5 seconds, one
    // second short of the first tick.
    const double seconds = interval.get<double>();

    SampleAppsUpdateScheduler::run();
    advance(seconds - 1);
    EXPECT_TRUE(lines("SampleApps").empty());
    EXPECT_TRUE(server.requests().empty());
    for (size_t tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        advance(1);
        // Each tick logs "Checking" at once, giving 1, 3, 5 lines; "Downloaded" arrives from the
        // session thread, so waitForLines polls for the even count.
        ASSERT_EQ(lines("SampleApps").size(), 2 * tick - 1);
        EXPECT_EQ(lines("SampleApps").back(), "Default: Checking for updates...");
        ASSERT_TRUE(waitForLines("SampleApps", 2 * tick));
        EXPECT_EQ(lines("SampleApps").back(), "Default: Downloaded new configuration file");
        EXPECT_EQ(server.requests("/catalogue.json").size(), tick);
        ASSERT_TRUE(checkEnded());
        // A full interval less one second passes with no new line, so nothing fires between ticks;
        // the next advance(1) lands exactly on the following tick.
        advance(seconds - 1);
        EXPECT_EQ(lines("SampleApps").size(), 2 * tick);
    }
    // No line in the scheduler's own category means both settings were read without error.
    EXPECT_TRUE(lines("SampleAppsUpdateScheduler").empty());
}

// One integer and one real interval, so both JSON number kinds must be accepted.
INSTANTIATE_TEST_SUITE_P(IntegerAndReal, SampleAppsUpdateSchedulerTimingTest,
                         ::testing::Values(nlohmann::json(3600), nlohmann::json(90.5)));

TEST_F(SampleAppsUpdateSchedulerTest, TheTimerRepeatsWithTheToleranceOfTheInformationList) {
    useBundle("Catalogue",
              {{"SampleAppsUpdateIntervalInSeconds", 900}, {"SampleAppsUpdateToleranceInSeconds", 12.5}});
    const auto timer = scheduleTimer();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->repeats());
    EXPECT_EQ(timer->interval(), fnd::seconds(900));
    EXPECT_EQ(timer->tolerance(), fnd::seconds(12.5));
    // The first fire comes one interval after now, not at once.
    EXPECT_EQ(timer->fireDate(), clock->now() + fnd::seconds(900));

    // The shipped information list holds both settings.
    fnd::Bundle::setMainBundlePath(ORVI_RESOURCES_DIR);
    const auto shipped = scheduleTimer();
    ASSERT_TRUE(shipped);
    EXPECT_GT(shipped->interval(), fnd::Duration(0));
    EXPECT_TRUE(lines("SampleAppsUpdateScheduler").empty());
    timer->invalidate();
    shipped->invalidate();
}

TEST_F(SampleAppsUpdateSchedulerTest, AMissingOrNonNumericSettingIsLoggedAndSchedulesNothing) {
    const std::string interval =
        "Error: Unable to read the \"SampleAppsUpdateIntervalInSeconds\" property from info.plist";
    const std::string tolerance =
        "Error: Unable to read the \"SampleAppsUpdateToleranceInSeconds\" property from info.plist";
    // A default json is null, and the loop leaves null values out of the information list
    // entirely.
    const nlohmann::json none; // left out of the information list
    struct Case {
        nlohmann::json interval;
        nlohmann::json tolerance;
        std::string line;
    };
    const Case cases[] = {
        {none, 60, interval},    {"3600", 60, interval},  {true, 60, interval},
        {3600, none, tolerance}, {3600, "60", tolerance}, {3600, nlohmann::json::array({60}), tolerance},
        {none, none, interval},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval.dump() + " / " + c.tolerance.dump());
        // Log entries build up across cases, so each case starts with an empty store.
        oslog::LogStore::clear();
        nlohmann::json info = nlohmann::json::object();
        if (!c.interval.is_null())
            info["SampleAppsUpdateIntervalInSeconds"] = c.interval;
        if (!c.tolerance.is_null())
            info["SampleAppsUpdateToleranceInSeconds"] = c.tolerance;
        useBundle("Catalogue", info);

        SampleAppsUpdateScheduler::run();
        EXPECT_EQ(lines("SampleAppsUpdateScheduler"), std::vector<std::string>{c.line});
        // Nothing is due on the main run loop, so no timer was scheduled at all.
        EXPECT_FALSE(fnd::RunLoop::main()->nextDue());
        advance(3600 * 24);
        EXPECT_TRUE(lines("SampleApps").empty());
    }
}

TEST_F(SampleAppsUpdateSchedulerTest, ATickWhileTheLastCheckRunsStartsNoOther) {
    LoopbackServer server;
    support::LoopbackAnswer silent;
    // The server takes the request and never replies, so the check stays in flight until the
    // session's 60-second time-out, at 67 seconds.
    silent.neverAnswers = true;
    server.answer("/catalogue.json", silent);
    // The shared session waits 60 seconds for a byte. An interval that does not divide that puts the
    // time-out between two ticks: a tick at the same instant would race the session's thread for
    // whether the check has ended.
    useBundle("Catalogue", {{"SampleAppsUpdateURL", server.url("/catalogue.json")},
                            {"SampleAppsUpdateIntervalInSeconds", 7},
                            {"SampleAppsUpdateToleranceInSeconds", 0}});
    const auto timer = scheduleTimer();
    ASSERT_TRUE(timer);
    advance(7);
    ASSERT_TRUE(server.waitForRequests("/catalogue.json"));
    EXPECT_EQ(lines("SampleApps"), std::vector<std::string>{"Default: Checking for updates..."});

    // The server holds the request; the eight ticks up to a second before the time-out start nothing.
    advance(59);
    EXPECT_EQ(lines("SampleApps").size(), 1u);
    EXPECT_EQ(server.requests("/catalogue.json").size(), 1u);

    // Once the time-out has ended it, the next tick checks again.
    advance(1);
    ASSERT_TRUE(waitForLines("SampleApps", 2));
    EXPECT_EQ(lines("SampleApps")[1],
              "Error: Error checking for updates for the configuration file: The request timed out.");
    ASSERT_TRUE(checkEnded());
    EXPECT_EQ(lines("SampleApps").size(), 2u);
    // 70 seconds is the next multiple of 7, so the tick there starts a new check.
    advance(3);
    EXPECT_EQ(lines("SampleApps").size(), 3u);
    EXPECT_EQ(lines("SampleApps").back(), "Default: Checking for updates...");
    EXPECT_TRUE(server.waitForRequests("/catalogue.json", 2));
    timer->invalidate();
}
