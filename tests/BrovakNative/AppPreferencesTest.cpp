/*
 * Tests AppPreferences, which keeps its settings in the standard UserDefaults store: the values
 * read on a fresh container, how the address is trimmed, how values of other types written
 * straight into the store are converted, and that settings outlive the process. Persistence is
 * checked by forking a child that resets the standard store, so what it reads must come from disk
 * rather than from the parent's memory.
 */
#include "BrovakNative/AppPreferences.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class AppPreferencesTest : public ::testing::Test {
protected:
    // A fresh container per test is what makes the first test a fresh installation.
    support::TempContainer container{ORVI_RESOURCES_DIR};
};

// Runs `check` in a child process that opens the store from disk afresh; true when it passed.
bool inFreshProcess(const std::function<bool()>& check) {
    // fork copies the parent's in-memory store, so the child resets it first to force a read from
    // disk.
    pid_t pid = fork();
    if (pid == 0) {
        fnd::UserDefaults::resetStandardForTesting();
        // _exit skips exit handlers and destructors, so the child's copy of the fixture cannot
        // remove the container the parent still uses.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Passes only on a normal exit with status 0; a crash or signal counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST_F(AppPreferencesTest, AFreshInstallationReadsTheDefaults) {
    EXPECT_EQ(AppPreferences::getAppUrl(), "");
    EXPECT_FALSE(AppPreferences::devModeEnabled());
    EXPECT_FALSE(AppPreferences::remoteDebuggingEnabled());
    // 8083 is what the port reads as when nothing is stored.
    EXPECT_EQ(AppPreferences::getRemoteDebuggingPackagerPort(), 8083);
    EXPECT_FALSE(AppPreferences::isElementInspectorEnabled());
}

TEST_F(AppPreferencesTest, TheAddressIsStoredTrimmedOfWhiteSpaceOnly) {
    // Spaces and tabs at either end are trimmed, while a trailing slash and a trailing newline are
    // kept.
    struct Case {
        const char* given;
        const char* stored;
    } cases[] = {
        {"  192.168.1.20:8080\t", "192.168.1.20:8080"},
        {"192.168.1.20:8080/", "192.168.1.20:8080/"},
        {"192.168.1.20:8080\n", "192.168.1.20:8080\n"},
    };
    for (auto& c : cases) {
        AppPreferences::setAppUrl(c.given);
        EXPECT_EQ(AppPreferences::getAppUrl(), c.stored);
        // The raw store holds the trimmed value too, so trimming happens on write, not only on
        // read.
        EXPECT_EQ(fnd::UserDefaults::standard()->string("ApplicationUrl"), c.stored);
    }
}

TEST_F(AppPreferencesTest, ValuesStoredFromOutsideReadByThePlatformConversions) {
    auto defaults = fnd::UserDefaults::standard();
    // A number is read back in its string form.
    defaults->set("ApplicationUrl", 42);
    EXPECT_EQ(AppPreferences::getAppUrl(), "42");
    // An array does not convert and reads as empty.
    defaults->set("ApplicationUrl", nlohmann::json::array({"x"}));
    EXPECT_EQ(AppPreferences::getAppUrl(), "");

    // Port 0 and a non-numeric string both fall back to 8083, while 9090 is used as stored.
    defaults->set("RemoteDebuggingPackagerPort", 0);
    EXPECT_EQ(AppPreferences::getRemoteDebuggingPackagerPort(), 8083);
    defaults->set("RemoteDebuggingPackagerPort", 9090);
    EXPECT_EQ(AppPreferences::getRemoteDebuggingPackagerPort(), 9090);
    defaults->set("RemoteDebuggingPackagerPort", "not a port");
    EXPECT_EQ(AppPreferences::getRemoteDebuggingPackagerPort(), 8083);

    // A nonzero number reads as true and zero as false.
    defaults->set("DevModeEnabled", 2);
    EXPECT_TRUE(AppPreferences::devModeEnabled());
    defaults->set("showInspector", 0);
    EXPECT_FALSE(AppPreferences::isElementInspectorEnabled());
}

TEST_F(AppPreferencesTest, SettingsSurviveTheProcess) {
    AppPreferences::setAppUrl("10.0.0.7:8080");
    AppPreferences::devMode(true);
    AppPreferences::remoteDebugging(true);
    AppPreferences::setElementInspector(true);
    EXPECT_TRUE(inFreshProcess([] {
        return AppPreferences::getAppUrl() == "10.0.0.7:8080" && AppPreferences::devModeEnabled() &&
               AppPreferences::remoteDebuggingEnabled() && AppPreferences::isElementInspectorEnabled();
    }));
    // Switching dev mode off must persist as well, not only switching it on.
    AppPreferences::devMode(false);
    EXPECT_TRUE(inFreshProcess([] { return !AppPreferences::devModeEnabled(); }));
}
