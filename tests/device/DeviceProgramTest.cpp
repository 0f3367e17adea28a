#include "tests/support/LoopbackServer.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs the device program on a command file and answers what it printed (both streams).
std::string runDevice(const support::TempContainer& container, const std::string& commands, int& status) {
    auto file = container.root() + "/commands.txt";
    support::TempContainer::write(file, commands);
    std::string command = std::string(ORVI_DEVICE_PROGRAM) + " --home '" + container.home() +
                          "' --commands '" + file + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (auto n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        status = ::pclose(pipe);
    }
    return out;
}

} // namespace

TEST(DeviceProgramTest, OpensAnAppByAddressAndIsSteeredFromTheConsole) {
    support::TempContainer container;
    support::LoopbackServer server;
    server.answer("/n/index.bundle", 200, R"JS(
        console.log('bundle ran');
        new NativeEventEmitter(NativeModules.NativeReloadHandler).addListener('reloadWithState', function () {
            console.log('asked to reload with state');
        });
        AppRegistry.registerComponent('App', function () {
            return { type: 'Text', props: { text: 'Served app', testID: 'served' } };
        });
    )JS");
    int status = -1;
    auto out = runDevice(container,
                         "open " + server.baseUrl() +
                             "\nwait 1\ndump\nthree-finger-tap\nwait 1\n"
                             "three-finger-press\nwait 1\nlift\nalert close_button\ndump\nbogus\nquit\n",
                         status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("bundle " + server.baseUrl() + "/n/index.bundle?platform=ios&dev=false&minify=true"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("bundle ran"), std::string::npos) << out;
    EXPECT_NE(out.find("Label #served \"Served app\""), std::string::npos) << out;
    EXPECT_NE(out.find("asked to reload with state"), std::string::npos) << out;
    EXPECT_NE(out.find("Label #launcher_title \"Orvitane\""), std::string::npos) << out;
    EXPECT_NE(out.find("error: unknown command \"bogus\""), std::string::npos) << out;
}

// Nothing listens on port 9, so the app shows its error screen; once the menu was built its "Return To
// Homescreen" holds the bridge, which then outlives `stop`. The error screen must go with the app.
TEST(DeviceProgramTest, AStoppedAppLeavesNoErrorScreenOverTheLauncher) {
    support::TempContainer container;
    int status = -1;
    auto out =
        runDevice(container, "open 127.0.0.1:9\nwait 2\nmenu\nalert Cancel\nstop\ndump\nquit\n", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Could not load the bundle at"), std::string::npos) << out;
    const auto dump = out.find("Label #launcher_title \"Orvitane\"");
    ASSERT_NE(dump, std::string::npos) << out;
    EXPECT_EQ(out.find("error_screen_"), std::string::npos) << out;
}

// A preferences file that the property-list library cannot read back (a binary list with U+0000 in a
// text) once ended the program at every start.
TEST(DeviceProgramTest, StartsOnADamagedPreferencesFileAndSaysWhy) {
    support::TempContainer container;
    for (const std::string fixture : {"nul-in-value.plist", "nul-in-key.plist"}) {
        SCOPED_TRACE(fixture);
        auto bytes = support::TempContainer::read(std::string(ORVI_SOURCE_DIR) +
                                                  "/tests/platform/foundation/storage/fixtures/" + fixture);
        ASSERT_TRUE(bytes);
        support::TempContainer::write(container.path("Library/Preferences/com.orvitane.companion.plist"),
                                      *bytes);
        int status = -1;
        auto out = runDevice(container, "devmode on\ndump\nquit\n", status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("Label #launcher_title \"Orvitane\""), std::string::npos) << out;
        EXPECT_NE(out.find("[com.orvitane.companion:UserDefaults] The preferences file"), std::string::npos)
            << out;
        EXPECT_NE(out.find("is damaged (a text holds the character U+0000)"), std::string::npos) << out;
    }
}
