/*
 * Checks the logging layer: how Format::render fills printf-like placeholders and hides values
 * that are marked private or left as unmarked text, how LogStore keeps entries in memory and
 * writes redacted lines to a file in the test's container and to stderr, and how ConsoleLog keeps
 * and prints its messages in clear. Each LogTest starts from an empty LogStore, so entry counts
 * and indexes begin at zero, and the TempContainer member gives the store its file location. Later
 * tests cover many threads, fatal errors routed through an installed hook, and the byte bounds on
 * long values and on the kept history.
 */
#include "platform/log/Log.h"
#include "platform/foundation/FatalError.h"
#include "platform/log/ConsoleLog.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

namespace {

using oslog::Arg;
using oslog::Format;
using oslog::Level;

// One table row: a case name for gtest to show, the format, its arguments in order, and the
// expected text with private values redacted (stored) and revealed (clear).
struct FormatCase {
    const char* name;
    const char* format;
    std::vector<Arg> args;
    const char* stored;
    const char* clear;
};

// gtest finds this overload by argument lookup, so a failing case is printed by its name rather
// than as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

// Both renders use the same format and arguments, so the two expected strings differ only where a
// value is private.
TEST_P(FormatTest, RedactsPrivateValuesInTheStoredFormOnly) {
    const auto& c = GetParam();
    EXPECT_EQ(Format::render(c.format, c.args, Format::Privacy::redact), c.stored);
    EXPECT_EQ(Format::render(c.format, c.args, Format::Privacy::reveal), c.clear);
}

// The table pins the rules: unmarked %@ and %s text is private and unmarked %d is public, and the
// marker's case does not matter. %% gives one percent sign, while an unknown or trailing % and an
// unclosed %{ pass through unchanged. A placeholder with no argument left prints (null), and width
// and precision follow printf: %5ld of 12 gives three spaces then 12, and %.2f of 3.14159 gives
// 3.14.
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

// Clearing in SetUp keeps entries from earlier tests out of this test's counts and indexes.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { oslog::LogStore::clear(); }
    support::TempContainer container;
};

TEST_F(LogTest, EntriesCarrySubsystemCategoryLevelAndStoredMessage) {
    // Five entries are logged in order. The second passes a path through an explicitly private
    // marker, so only its stored message is redacted.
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
    // Entry times do not go backwards from the first entry logged to the last.
    EXPECT_LE(entries[0].time, entries[4].time);

    // After clear, entries() returns an empty list, not the old history.
    oslog::LogStore::clear();
    EXPECT_TRUE(oslog::LogStore::entries().empty());
}

// The same redacted line must reach both the file and stderr. It has the [subsystem:category]
// prefix and the <Error> tag, the public path is in clear, and the unmarked user value is shown as
// <private>.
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
        // The private value must appear nowhere in either output, not just at its placeholder.
        EXPECT_EQ(text.find("s3cr3t-user"), std::string::npos);
    }
}

// Four threads each log 50 entries. Exactly 200 kept entries and 200 newlines in the file mean no
// entry was lost, merged or split across lines.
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
    // The path is read in the parent before the death test, so the parent can open the file the
    // child writes into.
    const std::string logFile = oslog::LogStore::filePath();
    EXPECT_DEATH(
        {
            oslog::LogStore::installFatalErrorHook();
            fnd::fatalError("Missing outlet: tableView");
        },
        "Missing outlet: tableView");
    const auto file = support::TempContainer::read(logFile);
    ASSERT_TRUE(file);
    // The child's line is found in the file as a fault whose category ends in Fatal.
    EXPECT_NE(file->find("<Fault> "), std::string::npos);
    EXPECT_NE(file->find(":Fatal] Missing outlet: tableView"), std::string::npos) << *file;
}

TEST(ConsoleLogTest, WritesPlainLinesInClearAndKeepsTheMessages) {
    oslog::ConsoleLog::clear();
    testing::internal::CaptureStderr();
    // ConsoleLog does not redact: the value marked PRIVATE and the unmarked one both appear in
    // clear in the kept messages and on stderr.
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
    // Two calls give exactly two lines, so each message is printed once and ends with one newline.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
}

TEST_F(LogTest, OverLongValuesAreCutSayingSoAndTheKeptLogIsBoundedInBytes) {
    // 50 MB of a two-byte character: the cut falls between characters, and the note gives the length.
    const std::string name = [] {
        std::string text = "\u00e9";
        // The text doubles from 2 bytes until it passes 50,000,000 bytes (67,108,864). The resize
        // then stops on an even byte count, so the text ends on a whole character.
        while (text.size() < 50'000'000)
            text += text;
        text.resize(50'000'000);
        return text;
    }();
    testing::internal::CaptureStderr();
    oslog::ConsoleLog::clear();
    oslog::Log("s", "SampleApps").log(Level::defaultLevel, "Launching sample app \"%{PUBLIC}@\" at %@", name, "x");
    oslog::consoleLog("%@ ends", name);
    const std::string err = testing::internal::GetCapturedStderr();
    // Expected value: the first maxValueBytes bytes, an ellipsis, and a note giving the full
    // length. The kept and printed forms are cut the same way.
    const std::string cut = name.substr(0, Format::maxValueBytes) + "\u2026 [cut: 50000000 bytes in all]";
    ASSERT_EQ(oslog::LogStore::entries().size(), 1u);
    EXPECT_EQ(oslog::LogStore::entries()[0].message, "Launching sample app \"" + cut + "\" at <private>");
    ASSERT_EQ(oslog::ConsoleLog::messages().size(), 1u);
    EXPECT_EQ(oslog::ConsoleLog::messages()[0], cut + " ends");
    // Stderr staying under 100,000 bytes shows that the printed lines carry the cut value, not the
    // 50 MB one.
    EXPECT_LT(err.size(), std::size_t(100'000));
    // An odd cut point backs up to the character's start.
    const std::string shifted = "a" + name.substr(0, 2 * Format::maxValueBytes);
    EXPECT_EQ(Format::render("%{public}@", std::vector<Arg>{shifted}, Format::Privacy::redact),
              shifted.substr(0, Format::maxValueBytes - 1) + "\u2026 [cut: " +
                  std::to_string(shifted.size()) + " bytes in all]");

    // Many messages just under the cut: the newest are kept, within the bytes bound.
    testing::internal::CaptureStderr();
    const std::string big(Format::maxValueBytes, 'b');
    // Five quarters of the number of largest values that fit in the bound. If that number were
    // 400, 500 messages are logged and about a fifth must be dropped.
    const int count = int(oslog::ConsoleLog::maxKeptBytes / Format::maxValueBytes) * 5 / 4;
    for (int i = 0; i < count; ++i) {
        oslog::consoleLog("%d %@", i, big);
        oslog::Log("s", "c").log(Level::info, "%d %{public}@", i, big);
    }
    testing::internal::GetCapturedStderr();
    // Sums the byte sizes of the text taken from each kept item.
    auto bytesOf = [](const auto& items, auto text) {
        std::size_t total = 0;
        for (const auto& item : items)
            total += text(item).size();
        return total;
    };
    const auto messages = oslog::ConsoleLog::messages();
    const auto entries = oslog::LogStore::entries();
    EXPECT_LE(bytesOf(messages, [](const std::string& m) { return m; }), oslog::ConsoleLog::maxKeptBytes);
    EXPECT_LE(bytesOf(entries, [](const oslog::Entry& e) { return e.message; }),
              oslog::LogStore::maxKeptBytes);
    EXPECT_GT(messages.size(), 100u);
    EXPECT_GT(entries.size(), 100u);
    // Fewer messages than were logged, with the last one logged at the back: the oldest are
    // dropped first.
    EXPECT_LT(messages.size(), std::size_t(count));
    EXPECT_EQ(messages.back(), std::to_string(count - 1) + " " + big);
    EXPECT_EQ(entries.back().message, std::to_string(count - 1) + " " + big);
    oslog::ConsoleLog::clear();
}

} // namespace
