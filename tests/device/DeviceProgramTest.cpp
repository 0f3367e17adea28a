#include "tests/device/DeviceRunner.h"
#include "tests/support/FullFileSystem.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QrPicture.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using support::runDevice;

std::string source(const std::string& relative) {
    auto text = support::TempContainer::read(std::string(ORVI_SOURCE_DIR) + "/" + relative);
    return text.value_or("");
}

// The example app, served as it lies in the source tree.
void serveHello(support::LoopbackServer& server) {
    server.answer("/components.json", 200, source("examples/hello/components.json"));
    server.answer("/n/index.bundle", 200, source("examples/hello/n/index.bundle"));
}

// An example command file of the source tree, with its addresses replaced by the given ones.
std::string commandFile(const std::string& relative,
                        const std::vector<std::pair<std::string, std::string>>& addresses) {
    auto text = source(relative);
    for (const auto& [from, to] : addresses)
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

std::string hostAndPort(const support::LoopbackServer& server) {
    return "127.0.0.1:" + std::to_string(server.port());
}

} // namespace

// The README's road, typed: each command waits for what it started, so the file has no wait line. The
// next start finds the stored address in the field, clears it and opens another app.
TEST(DeviceProgramTest, TheExampleCommandFilesOpenAnAppByAddressAndThenAnotherWithNoWaitLine) {
    support::TempContainer container;
    support::LoopbackServer first, second;
    serveHello(first);
    serveHello(second);
    const auto byAddress = commandFile("examples/hello/by-address.txt", {{"127.0.0.1:8080", hostAndPort(first)}});
    const auto another =
        commandFile("examples/hello/another-address.txt", {{"127.0.0.1:8081", hostAndPort(second)}});
    ASSERT_EQ(byAddress.find("wait"), std::string::npos) << byAddress;
    ASSERT_EQ(another.find("wait"), std::string::npos) << another;

    int status = -1;
    auto out = runDevice(container, byAddress, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_NE(out.find("Label #hello_title \"Hello from Brovak\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"Served by " + first.baseUrl() + "/\""), std::string::npos) << out;

    out = runDevice(container, another, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    EXPECT_NE(out.find("Label #hello_title \"Hello from Brovak\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"Served by " + second.baseUrl() + "/\""), std::string::npos) << out;
    EXPECT_EQ(second.requests("/components.json").size(), 1u) << out;
}

// The keys of the console's keyboard go to the focused field; a second tap on it keeps the focus.
TEST(DeviceProgramTest, TheFocusedFieldTakesTypingBackspacesAndClearingAndKeepsTheFocusWhenTappedAgain) {
    support::TempContainer container;
    int status = -1;
    auto out = runDevice(container,
                         "tap Skip\ntap Open an app\ntap url_field\ntap url_field\ntype abcdef\nbackspace 2\n"
                         "dump\nbackspace\ndump\nclear\ntype z\ndump\nquit\n",
                         status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    auto typed = out.find("#url_field @urlField \"abcd\"");
    ASSERT_NE(typed, std::string::npos) << out;
    auto once = out.find("#url_field @urlField \"abc\"", typed);
    ASSERT_NE(once, std::string::npos) << out;
    EXPECT_NE(out.find("#url_field @urlField \"z\"", once), std::string::npos) << out;
}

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
    // Every step waits for what it brings about; only the three-finger press is held for a time.
    auto out =
        runDevice(container,
                  "open " + server.baseUrl() +
                      "\nwait-for Served app\ndump\nthree-finger-tap\nwait-log asked to reload with state\n"
                      "three-finger-press\nwait 1\nlift\nwait-for #close_button\nalert "
                      "close_button\ndump\nbogus\nquit\n",
                  status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("bundle " + server.baseUrl() + "/n/index.bundle?platform=ios&dev=false&minify=true"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("bundle ran"), std::string::npos) << out;
    EXPECT_NE(out.find("Label #served \"Served app\""), std::string::npos) << out;
    EXPECT_NE(out.find("logged: \"asked to reload with state\""), std::string::npos) << out;
    // Back to the launcher's window: the first start shows the tutorial.
    EXPECT_NE(out.find("Button #skip_button", out.find("ok: alert close_button")), std::string::npos) << out;
    EXPECT_NE(out.find("error: unknown command \"bogus\""), std::string::npos) << out;
}

// Each answer comes out once its command is done, not at the end: the command file here is a pipe that
// gives "quit" only after the answer to "dump" has been read.
TEST(DeviceProgramTest, AnswersEachCommandOfACommandFileAsItIsDone) {
    support::TempContainer container;
    const std::string commands = container.root() + "/commands";
    ASSERT_EQ(::mkfifo(commands.c_str(), 0600), 0);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = ORVI_DEVICE_PROGRAM, home = container.home();
    char* argv[] = {const_cast<char*>(program.c_str()),  const_cast<char*>("--home"),
                    const_cast<char*>(home.c_str()),     const_cast<char*>("--commands"),
                    const_cast<char*>(commands.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    const int in = ::open(commands.c_str(), O_WRONLY);
    ASSERT_GE(in, 0);
    ASSERT_EQ(::write(in, "dump\n", 5), 5);

    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answer.find("#tutorial_page_1") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 500) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_NE(answer.find("#tutorial_page_1"), std::string::npos) << answer;
    ASSERT_EQ(::write(in, "quit\n", 5), 5);
    ::close(in);
    char buffer[4096];
    while (::read(out[0], buffer, sizeof buffer) > 0) {
    }
    ::close(out[0]);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
                  "tap Help Icon\nwait-for #BackButton\ntap reference_guide_button\ntap How-to guides\nback\n"
                  "wait-for label=\"Help Icon\"\ndump\nquit\n",
                  status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("ok: swipe left"), std::string::npos) << out;
    EXPECT_NE(out.find("error: swipe right: nothing there to take it"), std::string::npos) << out;
    EXPECT_NE(out.find("ok: tap Got it!"), std::string::npos) << out;
    EXPECT_NE(out.find("opened https://docs.brovak.example/reference-guide in the browser"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("opened https://docs.brovak.example/how-to in the browser"), std::string::npos) << out;
    auto back = out.find("ok: back");
    ASSERT_NE(back, std::string::npos) << out;
    // Back on the start screen once the pop is over: its help button is in the bar again.
    auto shown = out.find("shown: ", back);
    ASSERT_NE(shown, std::string::npos) << out;
    EXPECT_NE(out.find("Label #start_app_name", shown), std::string::npos) << out;
}

TEST(DeviceProgramTest, ACommandThatCannotActSaysWhyAndNamesWhatItGot) {
    support::TempContainer container;
    int status = -1;
    auto out = runDevice(container,
                         "menu\nreload\nthree-finger-tap\nwait soon\ntap-row two\ntap\nscan\n"
                         "scan /nowhere/code.png\nrotate sideways\ncamera maybe\ncamera off\nscan off\n"
                         "camera on\nscan off\ndevmode perhaps\ntap-at 10\nlift\ntype 127.0.0.1:8080\nbackspace\n"
                         "clear\nreturn\nbackspace two\nshake\nscan " +
                             std::string(ORVI_SOURCE_DIR) + "/examples/hello/qr.png\nquit\n",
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
             "error: type 127.0.0.1:8080: no text field has the focus; tap one first, e.g. tap url_field",
             "error: backspace: no text field has the focus; tap one first, e.g. tap url_field",
             "error: clear: no text field has the focus; tap one first, e.g. tap url_field",
             "error: return: no text field has the focus; tap one first, e.g. tap url_field",
             "error: backspace: wants a number of characters, got \"two\"",
             "error: shake: nothing there to take it",
             "up to the camera, but no scanner is on screen to read it (tap Open an app first)",
         })
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
}

TEST(DeviceProgramTest, AQrPictureOpensAnAppFromTheFirstStartAndTheMenuReturnsToTheLauncher) {
    support::TempContainer container;
    support::LoopbackServer server;
    server.answer("/components.json", 200, "{}");
    server.answer("/n/index.bundle", 200, R"JS(
        AppRegistry.registerComponent('App', function () {
            return { type: 'Text', props: { text: 'Scanned app', testID: 'scanned' } };
        });
    )JS");
    auto picture = container.root() + "/code.png";
    ASSERT_TRUE(support::QrPicture::code("{\"url\": \"" + server.baseUrl() + "\"}").writePng(picture));
    int status = -1;
    auto out = runDevice(
        container,
        "dump\ntap Skip\nwait-for #open_app_button\ntap open_app_button\nwait-for #qr_view\nscan " + picture +
            "\nwait-for Scanned app\ndump\nscan off\nshake\nwait-for #close_button\ndump\n"
            "alert close_button\nwait-for #url_field\ndump\nquit\n",
        status);
    EXPECT_EQ(status, 0) << out;
    // The first start shows the tutorial.
    EXPECT_NE(out.find("#skip_button"), std::string::npos) << out;
    // The scanned address was probed, and the app runs in its own window.
    EXPECT_FALSE(server.requests("/components.json").empty()) << out;
    auto running = out.find("Label #scanned \"Scanned app\"");
    ASSERT_NE(running, std::string::npos) << out;
    // A shake opens the developer menu; its Return To Homescreen shows the open-an-app screen again, with
    // the stored address in the field (the picture was taken away, so nothing is scanned anew).
    auto menu = out.find("Action \"Return To Homescreen\" #close_button", running);
    ASSERT_NE(menu, std::string::npos) << out;
    auto back = out.find("#url_field @urlField \"" + server.baseUrl() + "\"", menu);
    EXPECT_NE(back, std::string::npos) << out;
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
    // The launcher is back (a first start shows the tutorial), with nothing of the stopped app over it.
    EXPECT_NE(out.find("#skip_button"), std::string::npos) << out;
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
        // Started: the settings read as none, so this is a first start with its tutorial.
        EXPECT_NE(out.find("#skip_button"), std::string::npos) << out;
        EXPECT_NE(out.find("[com.orvitane.companion:UserDefaults] The preferences file"), std::string::npos)
            << out;
        EXPECT_NE(out.find("is damaged (a text holds the character U+0000)"), std::string::npos) << out;
    }
}

// Nothing listens on port 9: the app shows the host's error screen, whose window answers a shake.
TEST(DeviceProgramTest, AShakeOverTheErrorScreenOpensTheMenuWhoseReturnHomeTakesTheScreenAway) {
    support::TempContainer container;
    int status = -1;
    auto out = runDevice(container, "open 127.0.0.1:9\nshake\ndump\nalert close_button\ndump\nquit\n", status);
    EXPECT_EQ(status, 0) << out;
    auto shaken = out.find("ok: shake");
    ASSERT_NE(shaken, std::string::npos) << out;
    auto menu = out.find("Action \"Return To Homescreen\" #close_button", shaken);
    ASSERT_NE(menu, std::string::npos) << out;
    EXPECT_LT(out.find("error_screen_message"), menu) << out;
    auto home = out.find("ok: alert close_button", menu);
    ASSERT_NE(home, std::string::npos) << out;
    EXPECT_NE(out.find("#skip_button", home), std::string::npos) << out;
    EXPECT_EQ(out.find("error_screen_", home), std::string::npos) << out;
}

// The preferences folder on a full file system for the whole run: the settings written hold for the
// run (the address the launcher stores and reads back opens the app), the console says that the
// developer mode could not be stored, and the log says why, once.
TEST(DeviceProgramTest, OnAFullDiskTheSettingsHoldForTheRunAndTheConsoleSaysTheyWereNotStored) {
    if (!support::FullFileSystem::available())
        GTEST_SKIP() << "no user and mount namespaces here to make a full file system in";
    support::TempContainer container;
    support::LoopbackServer server;
    server.answer("/components.json", 200, "{}");
    server.answer("/n/index.bundle", 200, R"JS(
        AppRegistry.registerComponent('App', function () {
            return { type: 'Text', props: { text: 'Served app', testID: 'served' } };
        });
    )JS");
    int status = -1;
    auto out = runDevice(
        container, "",
        "devmode on\ntap Skip\nwait-for #open_app_button\ntap open_app_button\nwait-for #url_field\nwait 1\n"
        "tap url_field\ntype " +
            server.baseUrl() + "\nreturn\nwait-for Served app\ndump\nquit\n",
        status, [](const support::TempContainer& c, const std::string& command) {
            return support::FullFileSystem::wrap(c.path("Library/Preferences"), command);
        });
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(
        out.find("developer mode on, but it could not be stored (cannot write: No space left on device)"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("Label #served \"Served app\""), std::string::npos) << out;
    EXPECT_FALSE(server.requests("/n/index.bundle").empty()) << out;
    EXPECT_EQ(out.find("bad URL"), std::string::npos) << out;
    const std::string said = "[com.orvitane.companion:UserDefaults] The preferences could not be written to";
    const auto first = out.find(said);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(said, first + 1), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::is_empty(container.path("Library/Preferences")));
}

// What writes ended by a kill left (temporary files of the preferences and of the catalogue download)
// goes at the next start; the stored files and anything else stay.
TEST(DeviceProgramTest, TheNextStartRemovesWhatInterruptedWritesLeft) {
    support::TempContainer container;
    const std::string preferences = container.path("Library/Preferences/com.orvitane.companion.plist");
    const std::string catalogue = container.path("Library/Application Support/Brovak/sampleApps.json");
    const std::vector<std::string> leftovers = {
        preferences + ".Ab3dE9", preferences + ".zZ09aQ",
        container.path("Library/Application Support/Brovak/.sampleApps.json.q1W2e3")};
    for (const auto& path : leftovers)
        support::TempContainer::write(path, "<?xml version=\"1.0\"?><plist><di");
    support::TempContainer::write(preferences + ".bak", "kept");
    support::TempContainer::write(catalogue, "{\"apps\": []}");
    int status = -1;
    auto out = runDevice(container, "quit\n", status);
    EXPECT_EQ(status, 0) << out;
    for (const auto& path : leftovers)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(support::TempContainer::read(preferences + ".bak"), "kept");
    EXPECT_EQ(support::TempContainer::read(catalogue), "{\"apps\": []}");
}
