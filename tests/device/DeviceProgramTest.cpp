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
