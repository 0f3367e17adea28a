#include "platform/log/Log.h"
#include "platform/foundation/FatalError.h"
#include "platform/log/ConsoleLog.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

namespace {

using oslog::Arg;
using oslog::Format;
using oslog::Level;

struct FormatCase {
    const char* name;
    const char* format;
    std::vector<Arg> args;
    const char* stored;
    const char* clear;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, RedactsPrivateValuesInTheStoredFormOnly) {
    const auto& c = GetParam();
    EXPECT_EQ(Format::render(c.format, c.args, Format::Privacy::redact), c.stored);
    EXPECT_EQ(Format::render(c.format, c.args, Format::Privacy::reveal), c.clear);
}

INSTANTIATE_TEST_SUITE_P(
    Placeholders, FormatTest,
    ::testing::Values(
        FormatCase{"NoArguments",
                   "Checking for updates...",
                   {},
                   "Checking for updates...",
                   "Checking for updates..."},
        FormatCase{"PublicText",
                   "Found %{PUBLIC}@ config file",
                   {"bundled"},
                   "Found bundled config file",
                   "Found bundled config file"},
        FormatCase{
            "PrivateText", "to %{PRIVATE}@: done", {"/home/me"}, "to <private>: done", "to /home/me: done"},
        FormatCase{"UnmarkedTextIsPrivate", "user %@", {"ann"}, "user <private>", "user ann"},
        FormatCase{"UnmarkedCStringIsPrivate", "user %s", {"ann"}, "user <private>", "user ann"},
        FormatCase{"UnmarkedIntegerIsPublic", "%d app(s)", {3}, "3 app(s)", "3 app(s)"},
        FormatCase{"PublicInteger", "%{PUBLIC}d app(s)", {int64_t{-42}}, "-42 app(s)", "-42 app(s)"},
        FormatCase{"PrivateInteger", "code %{private}d", {7}, "code <private>", "code 7"},
        FormatCase{"TwoInOrder",
                   "Found %{PUBLIC}@ config file, it contains %{PUBLIC}d app(s)",
                   {"downloaded", 12},
                   "Found downloaded config file, it contains 12 app(s)",
                   "Found downloaded config file, it contains 12 app(s)"},
        FormatCase{"MixedPrivacy",
                   "Error writing to %{PRIVATE}@: %{PUBLIC}@",
                   {"/secret/path", "disk full"},
                   "Error writing to <private>: disk full",
                   "Error writing to /secret/path: disk full"},
        FormatCase{"ObjectAsText",
                   "value %{public}@",
                   {nlohmann::json{{"a", 1}}},
                   "value {\"a\":1}",
                   "value {\"a\":1}"},
        FormatCase{"JsonTextWithoutQuotes", "v %{public}@", {nlohmann::json("plain")}, "v plain", "v plain"},
        FormatCase{"PercentAndUnknown", "100%% done %q %", {}, "100% done %q %", "100% done %q %"},
        FormatCase{"MissingArgument", "a %{public}@ b %d", {"x"}, "a x b (null)", "a x b (null)"},
        FormatCase{"WidthAndLength", "[%5ld] %.2f", {12, 3.14159}, "[   12] 3.14", "[   12] 3.14"},
        FormatCase{"UnclosedMarker", "x %{PUBLIC@", {"y"}, "x %{PUBLIC@", "x %{PUBLIC@"}),
    [](const auto& info) { return std::string(info.param.name); });

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { oslog::LogStore::clear(); }
    support::TempContainer container;
};

TEST_F(LogTest, EntriesCarrySubsystemCategoryLevelAndStoredMessage) {
    oslog::Log("org.example.app", "SampleApps")
        .log(Level::error, "Unable to read the %{PUBLIC}@ config file: %{PUBLIC}@", "downloaded",
             "no such file");
    oslog::Log("org.example.app", "NativeFsModule").log(Level::defaultLevel, "at %{PRIVATE}@", "/tmp/x");
    for (Level level : {Level::info, Level::debug, Level::fault})
        oslog::Log("s", "c").log(level, "level");

    const auto entries = oslog::LogStore::entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].subsystem, "org.example.app");
    EXPECT_EQ(entries[0].category, "SampleApps");
    EXPECT_EQ(entries[0].level, Level::error);
    EXPECT_EQ(entries[0].message, "Unable to read the downloaded config file: no such file");
    EXPECT_EQ(entries[1].message, "at <private>");
    EXPECT_EQ(entries[1].level, Level::defaultLevel);
    EXPECT_EQ(entries[2].level, Level::info);
    EXPECT_EQ(entries[3].level, Level::debug);
    EXPECT_EQ(entries[4].level, Level::fault);
    EXPECT_LE(entries[0].time, entries[4].time);

    oslog::LogStore::clear();
    EXPECT_TRUE(oslog::LogStore::entries().empty());
}

TEST_F(LogTest, LogFileInTheContainerHoldsTheRedactedLines) {
    testing::internal::CaptureStderr();
    oslog::Log("org.example.app", "NativeFsModule")
        .log(Level::error, "Failed to delete file at %{PUBLIC}@ for %@", "/data/files/default",
             "s3cr3t-user");
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(oslog::LogStore::filePath(), container.path("Library/Logs/system.log"));
    const auto file = support::TempContainer::read(oslog::LogStore::filePath());
    ASSERT_TRUE(file);
    for (const std::string& text : {*file, err}) {
        EXPECT_NE(
            text.find("[org.example.app:NativeFsModule] Failed to delete file at /data/files/default for "
                      "<private>"),
            std::string::npos)
            << text;
        EXPECT_NE(text.find("<Error>"), std::string::npos);
        EXPECT_EQ(text.find("s3cr3t-user"), std::string::npos);
    }
}

TEST_F(LogTest, EntriesFromManyThreadsAreAllKeptWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                oslog::Log("s", "thread").log(Level::info, "%d-%d", t, i);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(oslog::LogStore::entries().size(), 200u);
    const auto file = support::TempContainer::read(oslog::LogStore::filePath());
    ASSERT_TRUE(file);
    EXPECT_EQ(std::count(file->begin(), file->end(), '\n'), 200);
}

TEST_F(LogTest, FatalErrorsLandInTheStoredLogAsFaults) {
    // The dying child must write into this test's container, so it is forked, not run anew; no other
    // thread runs here.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string logFile = oslog::LogStore::filePath();
    EXPECT_DEATH(
        {
            oslog::LogStore::installFatalErrorHook();
            fnd::fatalError("Missing outlet: tableView");
        },
        "Missing outlet: tableView");
    const auto file = support::TempContainer::read(logFile);
    ASSERT_TRUE(file);
    EXPECT_NE(file->find("<Fault> "), std::string::npos);
    EXPECT_NE(file->find(":Fatal] Missing outlet: tableView"), std::string::npos) << *file;
}

TEST(ConsoleLogTest, WritesPlainLinesInClearAndKeepsTheMessages) {
    oslog::ConsoleLog::clear();
    testing::internal::CaptureStderr();
    oslog::consoleLog("Bundle %@ loaded from %{PRIVATE}@ in %d ms", "index", "http://10.0.0.2:8081", 42);
    oslog::consoleLog("plain");
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(oslog::ConsoleLog::messages(),
              (std::vector<std::string>{"Bundle index loaded from http://10.0.0.2:8081 in 42 ms", "plain"}));
    // "<date> <time> <process>[<pid>:<thread>] <message>"
    const std::string pid = "[" + std::to_string(::getpid()) + ":";
    EXPECT_NE(err.find(pid), std::string::npos) << err;
    EXPECT_NE(err.find("] Bundle index loaded from http://10.0.0.2:8081 in 42 ms\n"), std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
}

} // namespace
