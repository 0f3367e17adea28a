// The simulated device: boots a phone-sized headless screen and starts the launcher application on it
// as the phone would, through the application loop and AppDelegate; it takes the device's input as
// console commands from standard input or from a file.
#include "BrovakNative/AppRunner.h"
#include "Orvitane/OrvitaneMain.h"
#include "device/DeviceConsole.h"
#include "device/Screenshots.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/LogStore.h"
#include "platform/ui/Application.h"

#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: orvitane [--home DIR] [--package DIR] [--commands FILE] [--screenshots DIR] "
                 "[--scale N] [ADDRESS]\n\n%s",
                 DeviceConsole::helpText());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string commandsFile, address;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--home" || arg == "--package" || arg == "--commands") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--home")
                fnd::AppContainer::setHome(value);
            else if (arg == "--package")
                fnd::Bundle::setMainBundlePath(value);
            else
                commandsFile = value;
        } else if (arg == "--scale" && i + 1 < argc) {
            auto scale = Screenshots::parseScale(argv[++i]);
            if (!scale) {
                std::fprintf(stderr, "orvitane: the scale is 1, 2 or 3\n");
                return 2;
            }
            Screenshots::shared().setScale(*scale);
        } else if (arg == "--screenshots" && i + 1 < argc) {
            std::string error;
            if (!Screenshots::shared().setDirectory(argv[++i], &error)) {
                std::fprintf(stderr, "orvitane: %s\n", error.c_str());
                return 2;
            }
        } else if (arg == "--help" || arg == "-h" || (!arg.empty() && arg[0] == '-')) {
            return usage();
        } else {
            address = arg;
        }
    }
    if (!fnd::Bundle::main()->bundleIdentifier()) {
        std::fprintf(stderr, "orvitane: no application package (Info.plist) at %s\n",
                     fnd::Bundle::main()->bundlePath().c_str());
        return 1;
    }
    static std::ifstream file;
    if (!commandsFile.empty()) {
        file.open(commandsFile);
        if (!file) {
            std::fprintf(stderr, "orvitane: cannot read %s\n", commandsFile.c_str());
            return 1;
        }
    }
    oslog::LogStore::installFatalErrorHook();

    auto application = ui::Application::shared();
    application->setTerminateHook([](int status) {
        std::fflush(stdout);
        std::_Exit(status);
    });
    // The browser stand-in: the console says what the application opened.
    application->setOpenURLHandler([](const std::string& url) {
        std::cout << "opened " << url << " in the browser\n" << std::flush;
        return true;
    });

    static DeviceConsole console(std::cout);
    // Runs once the launch is done, before the first command.
    if (!address.empty())
        fnd::DispatchQueue::main()->async([address] { console.execute("open " + address); });

    std::istream& input = commandsFile.empty() ? std::cin : file;
    bool interactive = commandsFile.empty() && ::isatty(STDIN_FILENO);
    // Lines are read off the main thread, so that the device keeps running while a person thinks; each
    // runs on the main thread, and the next is read once it is done.
    std::thread([&input, interactive] {
        std::string line;
        bool more = true;
        while (more) {
            if (interactive)
                std::cout << "> " << std::flush;
            if (!std::getline(input, line))
                line = "quit";
            std::promise<bool> done;
            fnd::DispatchQueue::main()->async([&] {
                bool goOn = console.execute(line);
                Screenshots::shared().afterCommand(line);
                // Each answer goes out whole once its command is done, also to a pipe or a file: a
                // program driving the console waits for it.
                std::cout << std::flush;
                done.set_value(goOn);
            });
            more = done.get_future().get();
        }
        fnd::DispatchQueue::main()->async([] {
            AppRunner::instance()->stop();
            std::cout << std::flush;
            ui::Application::shared()->terminate(0);
        });
    }).detach();

    orvitaneMain(argc, argv);
}
