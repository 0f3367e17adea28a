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
    // Back to the launcher's window: the first start shows the tutorial.
    EXPECT_NE(out.find("#skip_button"), std::string::npos) << out;
    EXPECT_NE(out.find("error: unknown command \"bogus\""), std::string::npos) << out;
}

TEST(DeviceProgramTest, TheFirstStartShowsTheTutorialAndTheNextBeginsAtTheStartScreen) {
    support::TempContainer container;
    int status = -1;
    auto first = runDevice(container, "dump\ntap Skip\ndump\nquit\n", status);
    EXPECT_EQ(status, 0) << first;
    auto skip = first.find("#skip_button");
    auto tapped = first.find("ok: tap Skip");
    ASSERT_NE(skip, std::string::npos) << first;
    ASSERT_NE(tapped, std::string::npos) << first;
    EXPECT_LT(skip, tapped);
    EXPECT_NE(first.find("#tutorial_page_1", 0), std::string::npos) << first;
    EXPECT_NE(first.find("#start_app_name", tapped), std::string::npos) << first;

    auto second = runDevice(container, "dump\nquit\n", status);
    EXPECT_EQ(status, 0) << second;
    EXPECT_NE(second.find("#start_app_name"), std::string::npos) << second;
    EXPECT_EQ(second.find("#skip_button"), std::string::npos) << second;
}

TEST(DeviceProgramTest, TheTutorialIsSteeredByButtonsAndSwipesAndTheAboutScreenOpensItsAddresses) {
    support::TempContainer container;
    int status = -1;
    auto out =
        runDevice(container,
                  "swipe left\nswipe right\nswipe right\ntap Next\ntap Next\ntap Got it!\n"
                  "tap Help Icon\nwait 1\ntap reference_guide_button\ntap How-to guides\nback\nwait 1\n"
                  "dump\nquit\n",
                  status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("ok: swipe left"), std::string::npos) << out;
    EXPECT_NE(out.find("error: swipe right: nothing there to take it"), std::string::npos) << out;
    EXPECT_NE(out.find("ok: tap Got it!"), std::string::npos) << out;
    EXPECT_NE(out.find("opened https://docs.brovak.example/reference-guide in the browser"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("opened https://docs.brovak.example/how-to in the browser"), std::string::npos) << out;
    EXPECT_NE(out.find("ok: back"), std::string::npos) << out;
    EXPECT_NE(out.find("#start_app_name"), std::string::npos) << out;
}

TEST(DeviceProgramTest, ACommandThatCannotActSaysWhyAndNamesWhatItGot) {
    support::TempContainer container;
    int status = -1;
    auto out = runDevice(container,
                         "menu\nreload\nthree-finger-tap\nwait soon\ntap-row two\ntap\nscan\n"
                         "scan /nowhere/code.png\nrotate sideways\ncamera maybe\ncamera off\nscan off\n"
                         "camera on\nscan off\ndevmode perhaps\ntap-at 10\nlift\nquit\n",
                         status);
    EXPECT_EQ(status, 0) << out;
    for (const char* expected : {
             "error: menu: no app is running",
             "error: reload: no app is running",
             "error: three-finger-tap: no app is running",
             "error: wait: wants a number of seconds, got \"soon\"",
             "error: tap-row: wants a row number, got \"two\"",
             "error: tap: wants a target, got nothing",
             "error: scan: wants a picture file (or off), got nothing",
             "error: scan: cannot hold up \"/nowhere/code.png\"",
             "error: rotate: wants portrait or landscape, got \"sideways\"",
             "error: camera: wants off or on, got \"maybe\"",
             "camera off: the device has no camera",
             "error: scan off: the device has no camera",
             "camera on: the device has its back camera",
             "took the picture away from the camera",
             "error: devmode: wants on or off, got \"perhaps\"",
             "error: tap-at: wants X Y [FINGERS] as numbers",
             "error: lift: no fingers are down",
         })
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
}
