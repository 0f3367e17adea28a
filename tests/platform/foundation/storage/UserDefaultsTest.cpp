/*
 * Tests a key-value preferences store that is kept in a property-list file. The tests cover round
 * trips of every value kind, typed reads and their conversions, absent keys, damaged files,
 * threads, two stores sharing one file, writes from other processes, a full disk and temporaries
 * left by killed writes. The fixture builds a temporary bundle whose identifier gives the standard
 * store its file name. ProblemRecorder captures the lines the store reports, so tests can count
 * them. Each two-process test is split in two: a parent test re-runs this binary with a gtest
 * filter and an environment variable, and a child test skips itself whenever that variable is
 * absent.
 */
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PosixIo.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/FullFileSystem.h"
#include "tests/support/ProblemRecorder.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using fnd::UserDefaults;
using nlohmann::json;

// Bundle manifest whose identifier names the standard store's file, as storePath below expects.
const char* infoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>CFBundleIdentifier</key>
    <string>org.example.defaults</string>
</dict>
</plist>
)";

// A container whose main bundle has an identifier, so the standard store has its real name.
class UserDefaultsTest : public ::testing::Test {
protected:
    // Returns the folder unchanged, so the call can sit inside the bundleFolder initializer after
    // the manifest is written.
    static std::string makeBundle(const std::string& folder) {
        support::TempContainer::write(folder + "/Info.plist", infoPlist);
        return folder;
    }
    // Points the main bundle back at the build's resources once the test ends, because the
    // temporary bundle folder is deleted in the destructor.
    void TearDown() override { fnd::Bundle::setMainBundlePath(ORVI_RESOURCES_DIR); }

    // mkdtemp replaces the XXXXXX in place, hence pattern.data(). The char* it returns is turned
    // into a string before pattern goes away. Members initialize in declaration order, so this
    // must stay above container and storePath.
    std::string bundleFolder = [] {
        std::string pattern = "/tmp/orvi-bundle-XXXXXX";
        return makeBundle(::mkdtemp(pattern.data()));
    }();
    support::TempContainer container{bundleFolder};
    // The standard store is expected at Library/Preferences/<bundle identifier>.plist inside the
    // container.
    std::string storePath = container.path("Library/Preferences/org.example.defaults.plist");

    // Runs after TearDown and removes the temporary bundle folder.
    ~UserDefaultsTest() override { std::filesystem::remove_all(bundleFolder); }
};

// One value of each property-list kind: plain, empty and non-ASCII text, both booleans, integers
// (including 2^40 = 1099511627776, beyond 32 bits), a real, a date, data bytes, and a nested array
// and dictionary. A fresh copy is built on each call, so comparisons never share state.
json everyKind() {
    return json{{"text", "192.168.1.20:8080\n"},
                {"empty", ""},
                {"flag", true},
                {"off", false},
                {"integer", 9090},
                {"negative", -17},
                {"big", int64_t{1} << 40},
                {"real", 2.5},
                {"date", fnd::PropertyList::makeDate(1'800'000'000.25)},
                {"data", fnd::PropertyList::makeData({0, 1, 2, 255})},
                {"list", json::array({"a", 1, false, json::array({2.5})})},
                {"dictionary", json{{"nested", json{{"deep", "yes"}}}, {"n", 3}}},
                {"unicode", "Gr\u00fc\u00dfe \u2603"}};
}

TEST_F(UserDefaultsTest, EveryKindRoundTripsThroughARealPropertyListFile) {
    auto defaults = UserDefaults::standard();
    // The standard store's path comes from the bundle identifier.
    EXPECT_EQ(defaults->path(), storePath);
    const json values = everyKind();
    // The key is streamed into the failure message, so a refused kind names itself.
    for (const auto& [key, value] : values.items())
        ASSERT_TRUE(defaults->set(key, value)) << key;

    // The raw file is checked for the XML form: rfind at position 0 only matches a prefix.
    const auto file = support::TempContainer::read(storePath);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->rfind("<?xml", 0), 0u);
    EXPECT_NE(file->find("<key>flag</key>"), std::string::npos);
    EXPECT_NE(file->find("<date>"), std::string::npos);
    EXPECT_NE(file->find("<data>"), std::string::npos);

    // Dropping the cached standard store forces the next standard() to load from disk; ASSERT_NE
    // confirms that a new object was made.
    UserDefaults::resetStandardForTesting();
    auto reopened = UserDefaults::standard();
    ASSERT_NE(reopened, defaults);
    for (const auto& [key, value] : values.items()) {
        auto stored = reopened->object(key);
        ASSERT_TRUE(stored) << key;
        // The date was stored as 1'800'000'000.25 and comes back as 1'800'000'000.0, because the
        // fraction is lost in the file.
        if (key == "date") {
            ASSERT_TRUE(fnd::PropertyList::dateValue(*stored)) << stored->dump();
            // An XML property list keeps dates to the second.
            EXPECT_EQ(*fnd::PropertyList::dateValue(*stored), 1'800'000'000.0);
        } else {
            EXPECT_EQ(*stored, value) << key;
        }
    }
    // Typed accessors give a value only when the stored kind matches, so a date is not data, a
    // dictionary is not an array and a list is not a dictionary.
    EXPECT_EQ(reopened->data("data"), (std::vector<uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(reopened->array("list"), everyKind()["list"]);
    EXPECT_EQ(reopened->dictionary("dictionary"), everyKind()["dictionary"]);
    EXPECT_FALSE(reopened->data("date"));
    EXPECT_FALSE(reopened->array("dictionary"));
    EXPECT_FALSE(reopened->dictionary("list"));
}

// Every write is visible in the same store at once. Both removeObject and setting null delete a
// key, while false stays stored as a value.
TEST_F(UserDefaultsTest, WritesAreVisibleAtOnceAndRemovalPersists) {
    auto defaults = UserDefaults::standard();
    EXPECT_FALSE(defaults->object("DevModeEnabled"));
    ASSERT_TRUE(defaults->set("DevModeEnabled", true));
    EXPECT_TRUE(defaults->boolean("DevModeEnabled"));
    ASSERT_TRUE(defaults->set("DevModeEnabled", false));
    EXPECT_FALSE(defaults->boolean("DevModeEnabled"));
    ASSERT_TRUE(defaults->set("ApplicationUrl", "exp://x"));
    defaults->removeObject("ApplicationUrl");
    EXPECT_FALSE(defaults->string("ApplicationUrl"));
    ASSERT_TRUE(defaults->set("gone", "soon"));
    ASSERT_TRUE(defaults->set("gone", nullptr)); // null clears the key
    EXPECT_FALSE(defaults->object("gone"));

    // A separate store on the same file, so only what reached the disk counts.
    auto reopened = UserDefaults::open(storePath);
    EXPECT_EQ(reopened->dictionaryRepresentation(), (json{{"DevModeEnabled", false}}));
}

// A null nested inside an array or a dictionary has no property-list form. Only a top-level null
// means removal, so set refuses these values and leaves both the memory view and the file
// untouched.
TEST_F(UserDefaultsTest, ValuesWithoutAPropertyListFormAreRefusedAndNothingChanges) {
    auto defaults = UserDefaults::standard();
    ASSERT_TRUE(defaults->set("kept", 1));
    EXPECT_FALSE(defaults->set("list", json::array({1, nullptr})));
    EXPECT_FALSE(defaults->set("dict", json{{"a", nullptr}}));
    EXPECT_EQ(defaults->dictionaryRepresentation(), (json{{"kept", 1}}));
    EXPECT_EQ(UserDefaults::open(storePath)->dictionaryRepresentation(), (json{{"kept", 1}}));
}

// One table row: the stored value and what string, boolean, integer and doubleValue should return
// for it.
struct Conversion {
    const char* name;
    json stored;
    std::optional<std::string> string;
    bool flag;
    int64_t integer;
    double real;
};

// Lets gtest name a failing row instead of dumping its bytes.
void PrintTo(const Conversion& c, std::ostream* os) {
    *os << c.name;
}

class UserDefaultsConversionTest : public ::testing::TestWithParam<Conversion> {
protected:
    // Each row gets its own container, so rows never see each other's files.
    support::TempContainer container;
};

TEST_P(UserDefaultsConversionTest, ReadsAsThePlatformConverts) {
    const auto& c = GetParam();
    auto defaults = UserDefaults::open(container.path("Library/Preferences/conversions.plist"));
    ASSERT_TRUE(defaults->set("key", c.stored));
    // Read back from the file, so the conversions apply to what the property list holds.
    auto reopened = UserDefaults::open(defaults->path());
    EXPECT_EQ(reopened->string("key"), c.string);
    EXPECT_EQ(reopened->boolean("key"), c.flag);
    EXPECT_EQ(reopened->integer("key"), c.integer);
    EXPECT_DOUBLE_EQ(reopened->doubleValue("key"), c.real);
}

// Text reads as true for "YES", "true" or a nonzero leading number, but "YES" still reads as
// integer 0. Numbers parse past a leading space and stop at a tail (" 8081" gives 8081, "42abc"
// gives 42). Integers truncate toward zero ("-3.75" gives -3, 2.5 gives 2). Oversized text
// saturates at INT64_MAX but reads as 1e20 as a double. Booleans read as "1" and "0". Lists,
// dictionaries and data have no string and read as false or 0.
INSTANTIATE_TEST_SUITE_P(
    Table, UserDefaultsConversionTest,
    ::testing::Values(
        Conversion{"Text", "hello", "hello", false, 0, 0}, Conversion{"TextYes", "YES", "YES", true, 0, 0},
        Conversion{"TextTrue", "true", "true", true, 0, 0}, Conversion{"TextNo", "NO", "NO", false, 0, 0},
        Conversion{"TextOne", "1", "1", true, 1, 1}, Conversion{"TextZero", "0", "0", false, 0, 0},
        Conversion{"TextNumber", " 8081", " 8081", true, 8081, 8081},
        Conversion{"TextNumberWithTail", "42abc", "42abc", true, 42, 42},
        Conversion{"TextReal", "-3.75", "-3.75", true, -3, -3.75},
        Conversion{"TextHugeNumber", "99999999999999999999", "99999999999999999999", true, INT64_MAX, 1e20},
        Conversion{"Integer", 9090, "9090", true, 9090, 9090}, Conversion{"IntegerZero", 0, "0", false, 0, 0},
        Conversion{"NegativeInteger", -5, "-5", true, -5, -5}, Conversion{"Real", 2.5, "2.5", true, 2, 2.5},
        Conversion{"RealBelowOne", 0.25, "0.25", true, 0, 0.25},
        Conversion{"FlagTrue", true, "1", true, 1, 1}, Conversion{"FlagFalse", false, "0", false, 0, 0},
        Conversion{"List", json::array({1}), std::nullopt, false, 0, 0},
        Conversion{"Dictionary", json{{"a", 1}}, std::nullopt, false, 0, 0},
        Conversion{"Data", fnd::PropertyList::makeData({1}), std::nullopt, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The file is never created here, so every accessor falls back to its empty, false or zero result.
TEST(UserDefaultsAbsent, AbsentKeysReadAsTheDefaults) {
    support::TempContainer container;
    auto defaults = UserDefaults::open(container.path("Library/Preferences/empty.plist"));
    EXPECT_FALSE(defaults->object("RemoteDebuggingPackagerPort"));
    EXPECT_FALSE(defaults->string("ApplicationUrl"));
    EXPECT_FALSE(defaults->boolean("DevModeEnabled"));
    EXPECT_EQ(defaults->integer("RemoteDebuggingPackagerPort"), 0);
    EXPECT_EQ(defaults->doubleValue("x"), 0.0);
    EXPECT_FALSE(defaults->data("x"));
}

// Each damaged form must read as an empty store. The one following set must rewrite the file, so a
// fresh open reads the new value.
TEST(UserDefaultsCorrupt, AnUnreadableFileIsAnEmptyStoreThatTheNextWriteRepairs) {
    support::TempContainer container;
    const std::string path = container.path("Library/Preferences/broken.plist");
    // The cases are truncated XML, a binary header followed by junk (built with an explicit length
    // so its zero bytes are kept), a root that is an array rather than a dictionary, plain text
    // and an empty file.
    for (const std::string& content :
         {std::string("<?xml version=\"1.0\"?><plist><dict><key>a</key><string>unterminated"),
          std::string("bplist00\xff\xff\xff garbage\0\0\0", 22),
          std::string("<plist><array><string>x</string></array></plist>"),
          std::string("not a property list at all"), std::string()}) {
        support::TempContainer::write(path, content);
        auto defaults = UserDefaults::open(path);
        EXPECT_EQ(defaults->dictionaryRepresentation(), json::object());
        EXPECT_FALSE(defaults->string("a"));
        ASSERT_TRUE(defaults->set("a", "fixed"));
        EXPECT_EQ(UserDefaults::open(path)->string("a"), "fixed");
    }
    // A folder where the file should be: reads as empty, writes fail cleanly.
    std::filesystem::remove(path);
    // With a folder in place of the file, the store reads as empty. set returns false but keeps
    // the value in memory and records an unsavedReason.
    std::filesystem::create_directories(path + "/inner");
    auto defaults = UserDefaults::open(path);
    EXPECT_EQ(defaults->dictionaryRepresentation(), json::object());
    EXPECT_FALSE(defaults->set("a", 1));
    // Not stored, but the run goes on with it.
    EXPECT_EQ(defaults->integer("a"), 1);
    EXPECT_TRUE(defaults->unsavedReason());
}

// Binary lists with a UTF-16 text holding U+0000, once as a value and once as a key: the property-list
// library keeps such a text but asserts when it is read back, so each ended the program at every start.
TEST(UserDefaultsCorrupt, ABinaryListWithANulInATextReadsAsEmptyWithTheReasonReported) {
    // Each fixture is copied into a fresh container, so one repaired file never affects the next
    // case.
    for (const std::string fixture : {"nul-in-value.plist", "nul-in-key.plist"}) {
        SCOPED_TRACE(fixture);
        support::TempContainer container;
        const std::string path = container.path("Library/Preferences/broken.plist");
        const auto bytes = support::TempContainer::read(
            std::string(ORVI_SOURCE_DIR) + "/tests/platform/foundation/storage/fixtures/" + fixture);
        ASSERT_TRUE(bytes);
        support::TempContainer::write(path, *bytes);

        std::string reason;
        // The parser itself refuses the bytes and names the character, which is the reason the
        // report below repeats.
        EXPECT_FALSE(fnd::PropertyList::parse(*bytes, &reason));
        EXPECT_NE(reason.find("U+0000"), std::string::npos) << reason;

        support::ProblemRecorder problems;
        auto defaults = UserDefaults::open(path);
        EXPECT_EQ(defaults->dictionaryRepresentation(), json::object());
        // Opening the damaged file reports exactly one line; the later read must not add a second
        // one.
        ASSERT_EQ(problems.lines().size(), 1u);
        EXPECT_EQ(problems.lines()[0], "UserDefaults: The preferences file " + path +
                                           " is damaged (a text holds the character U+0000); it reads as an "
                                           "empty store");
        // Read again unchanged: reported once, not at every read.
        EXPECT_FALSE(defaults->string("ApplicationUrl"));
        EXPECT_EQ(problems.lines().size(), 1u);
        // The first successful write replaces the damaged file, as the fresh open confirms.
        ASSERT_TRUE(defaults->set("ApplicationUrl", "fixed"));
        EXPECT_EQ(UserDefaults::open(path)->string("ApplicationUrl"), "fixed");
    }
}

// Four threads write 20 distinct keys each, and each thread reads its own write straight back. A
// fresh open must find all 80 keys, so no save may overwrite another thread's keys.
TEST(UserDefaultsThreads, WritesFromManyThreadsAllLand) {
    support::TempContainer container;
    auto defaults = UserDefaults::open(container.path("Library/Preferences/threads.plist"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const std::string key = "k" + std::to_string(t) + "-" + std::to_string(i);
                EXPECT_TRUE(defaults->set(key, i));
                EXPECT_EQ(defaults->integer(key), i);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(UserDefaults::open(defaults->path())->dictionaryRepresentation().size(), 80u);
}

// Two stores on one file: a read in one sees the other's write without reopening. A write merges
// with the file rather than replacing it from stale memory, so the first store ends with both
// keys.
TEST(UserDefaultsReplacement, AReadSeesAFileReplacedBehindTheStoresBack) {
    support::TempContainer container;
    const std::string path = container.path("Library/Preferences/shared.plist");
    auto first = UserDefaults::open(path);
    auto second = UserDefaults::open(path);
    ASSERT_TRUE(first->set("a", 1));
    EXPECT_EQ(second->integer("a"), 1);
    ASSERT_TRUE(second->set("b", 2)); // does not lose "a"
    EXPECT_EQ(first->dictionaryRepresentation(), (json{{"a", 1}, {"b", 2}}));
}

// The second half of the next test, run in a fresh process of this program that finds its container
// and package through the environment alone. It does nothing unless the parent started it.
TEST(UserDefaultsChildProcess, ReadsWhatTheParentWroteAndAnswers) {
    // The parent sets this variable and ORVI_HOME to the same folder, so the container home must
    // match it. The main bundle must follow ORVI_BUNDLE.
    const char* home = std::getenv("ORVI_TEST_CHILD_HOME");
    if (!home)
        GTEST_SKIP() << "only runs as the child of UserDefaultsTest.ValuesSurviveIntoANewProcessAndBack";
    EXPECT_EQ(fnd::AppContainer::home(), home);
    EXPECT_EQ(fnd::Bundle::main()->bundlePath(), std::getenv("ORVI_BUNDLE"));
    auto defaults = UserDefaults::standard();
    EXPECT_EQ(defaults->path(), std::string(home) + "/Library/Preferences/org.example.defaults.plist");
    EXPECT_EQ(defaults->string("ApplicationUrl"), "192.168.1.20:8080");
    EXPECT_TRUE(defaults->boolean("DevModeEnabled"));
    EXPECT_EQ(defaults->integer("RemoteDebuggingPackagerPort"), 9090);
    EXPECT_EQ(defaults->object("dictionary"), everyKind()["dictionary"]);
    // This write is what the parent checks after the child exits.
    ASSERT_TRUE(defaults->set("fromChild", "hello parent"));
}

// The values are written before the fork, so the child can only get them through the file.
TEST_F(UserDefaultsTest, ValuesSurviveIntoANewProcessAndBack) {
    auto defaults = UserDefaults::standard();
    ASSERT_TRUE(defaults->set("ApplicationUrl", "192.168.1.20:8080"));
    ASSERT_TRUE(defaults->set("DevModeEnabled", true));
    ASSERT_TRUE(defaults->set("RemoteDebuggingPackagerPort", 9090));
    ASSERT_TRUE(defaults->set("dictionary", everyKind()["dictionary"]));

    // The child sets its environment and replaces itself with this same binary, filtered to the
    // child test. _exit(127) runs only if execl fails.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("ORVI_TEST_CHILD_HOME", container.home().c_str(), 1);
        ::setenv("ORVI_HOME", container.home().c_str(), 1);
        ::setenv("ORVI_BUNDLE", bundleFolder.c_str(), 1);
        ::execl("/proc/self/exe", "foundation_storage_tests", "--gtest_filter=UserDefaultsChildProcess.*",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // gtest exits with a nonzero status when any expectation in the child fails, so status 0 means
    // the child's checks passed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The store open here notices the child's write without being reopened.
    EXPECT_EQ(defaults->string("fromChild"), "hello parent");
}

// The second half of the next test: runs with its preferences folder on a full file system.
TEST(UserDefaultsFullDiskChild, KeepsEveryWriteAndSaysOnceWhyItWasNotStored) {
    // The folder comes from the parent test and lies on a full file system. Without it the test
    // skips.
    const char* folder = std::getenv("ORVI_TEST_FULL_FOLDER");
    if (!folder)
        GTEST_SKIP() << "only runs as the child of UserDefaultsFullDisk.WritesOnAFullFileSystem";
    const std::string path = std::string(folder) + "/org.example.full.plist";
    support::ProblemRecorder problems;
    auto defaults = UserDefaults::open(path);
    // Every set fails on the full disk, yet the later reads must return the last value written,
    // even across a removeObject and a second set.
    EXPECT_FALSE(defaults->set("DevModeEnabled", true));
    EXPECT_FALSE(defaults->set("ApplicationUrl", "127.0.0.1:8080"));
    defaults->removeObject("DevModeEnabled");
    EXPECT_FALSE(defaults->set("DevModeEnabled", true));
    // Every write is what the next read gives, in this store and in the standard one alike.
    EXPECT_TRUE(defaults->boolean("DevModeEnabled"));
    EXPECT_EQ(defaults->string("ApplicationUrl"), "127.0.0.1:8080");
    // unsavedReason carries the system's error text for the failed write.
    ASSERT_TRUE(defaults->unsavedReason());
    EXPECT_NE(defaults->unsavedReason()->find("No space left on device"), std::string::npos)
        << *defaults->unsavedReason();
    // Three failed writes give a single report, with the reason included.
    ASSERT_EQ(problems.lines().size(), 1u);
    EXPECT_EQ(problems.lines()[0], "UserDefaults: The preferences could not be written to " + path + " (" +
                                       *defaults->unsavedReason() +
                                       "); the settings of this run are kept until a write succeeds");
    // No temporary file of the failed writes stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    // Room again: the next write stores everything kept meanwhile, and a new failure is said anew.
    std::filesystem::remove(std::string(folder) + "/filler");
    ASSERT_TRUE(defaults->set("inspector", false));
    EXPECT_FALSE(defaults->unsavedReason());
    EXPECT_EQ(UserDefaults::open(path)->dictionaryRepresentation(),
              (json{{"DevModeEnabled", true}, {"ApplicationUrl", "127.0.0.1:8080"}, {"inspector", false}}));
    {
        // Refills the disk with 4096-byte blocks until a write fails. The scope closes the file
        // before the next set.
        std::ofstream filler(std::string(folder) + "/filler");
        std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    // A failure after a success is reported again, giving the second line.
    EXPECT_FALSE(defaults->set("inspector", true));
    EXPECT_TRUE(defaults->boolean("inspector"));
    EXPECT_EQ(problems.lines().size(), 2u);
}

TEST(UserDefaultsFullDisk, WritesOnAFullFileSystemAreReadBackAndTheFailureIsSaidOnce) {
    // Skips where the full file system cannot be built.
    if (!support::FullFileSystem::available())
        GTEST_SKIP() << "no user and mount namespaces here to make a full file system in";
    support::TempContainer container;
    const std::string folder = container.path("Library/Preferences");
    char self[4096] = {};
    // readlink does not terminate its result; the zeroed buffer and the size minus one keep a
    // terminating NUL.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The command sets the folder variable and execs this binary filtered to the child test. wrap
    // runs it with the folder on the full file system.
    const std::string command = "ORVI_TEST_FULL_FOLDER=" + support::FullFileSystem::quote(folder) + " exec " +
                                support::FullFileSystem::quote(self) +
                                " --gtest_filter=UserDefaultsFullDiskChild.* --gtest_brief=1";
    std::string out;
    // stderr is merged into the pipe, so the failure output shows up in the assertion messages.
    FILE* pipe = ::popen((support::FullFileSystem::wrap(folder, command) + " 2>&1").c_str(), "r");
    ASSERT_TRUE(pipe);
    char buffer[4096];
    while (auto n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // The child must have passed and not skipped, or the checks above would prove nothing.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
    // The full file system went with the child; nothing reached the folder below it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0);
}

// A write of the store ended by a kill, after its temporary file was made and partly written.
void killedWrite(const std::string& path) {
    // The child opens the target's folder and creates a locked temporary named after the store
    // file plus a dot. It writes five bytes, then kills itself with SIGKILL so that no cleanup
    // code runs. _exit is only reached if raise returns.
    const pid_t child = ::fork();
    if (child == 0) {
        const int dir = ::open(std::filesystem::path(path).parent_path().c_str(), O_PATH | O_DIRECTORY);
        std::string name;
        const int fd =
            fnd::createLockedTemporary(dir, std::filesystem::path(path).filename().string() + ".", name);
        (void)!::write(fd, "<?xml", 5);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    // Waiting reaps the child before the next one starts.
    int status = 0;
    ::waitpid(child, &status, 0);
}

// The folder holds five entries: the store, three leftover temporaries and a .bak file that shares
// the name prefix but was not made as a temporary.
TEST_F(UserDefaultsTest, TheNextStartRemovesWhatKilledWritesLeft) {
    ASSERT_TRUE(UserDefaults::standard()->set("kept", 1));
    for (int i = 0; i < 3; ++i)
        killedWrite(storePath);
    support::TempContainer::write(storePath + ".bak", "not a temporary file");
    const std::string folder = container.path("Library/Preferences");
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 5);

    support::ProblemRecorder problems;
    // Reopening the standard store triggers the cleanup. It must delete exactly the three
    // temporaries, keep the .bak file and the stored value, and report the count in one line.
    UserDefaults::resetStandardForTesting();
    EXPECT_EQ(UserDefaults::standard()->integer("kept"), 1);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"org.example.defaults.plist", "org.example.defaults.plist.bak"}));
    EXPECT_EQ(problems.lines(),
              std::vector<std::string>{"UserDefaults: Removed 3 temporary file(s) of interrupted "
                                       "writes of " +
                                       storePath});
}

} // namespace
