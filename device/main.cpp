// The simulated device: boots a phone-sized headless screen, puts the launcher's window on it, and
// takes the device's input as console commands from standard input or from a file.
#include "BrovakNative/AppRunner.h"
#include "BrovakNative/NativeModuleRegistration.h"
#include "device/DeviceApplicationDelegate.h"
#include "device/DeviceConsole.h"
#include "device/Screenshots.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/LogStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <cstring>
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
    oslog::LogStore::installFatalErrorHook();
    registerBrovakNativeModules();

    // The launcher's window; the host hides it while an app runs.
    auto delegate = std::make_shared<DeviceApplicationDelegate>();
    auto application = ui::Application::shared();
    application->setDelegate(delegate);
    auto window = ui::Window::create();
    auto home = ui::ViewController::create();
    auto title = ui::Label::create({16, 120, 343, 40});
    title->setText("Orvitane");
    title->setAccessibilityIdentifier("launcher_title");
    home->view()->addSubview(title);
    window->setRootViewController(home);
    window->makeKeyAndVisible();
    delegate->setWindow(window);
    application->setTerminateHook([](int status) {
        std::fflush(stdout);
        std::_Exit(status);
    });

    DeviceConsole console(std::cout);
    if (!address.empty())
        console.execute("open " + address);

    std::ifstream file;
    if (!commandsFile.empty()) {
        file.open(commandsFile);
        if (!file) {
            std::fprintf(stderr, "orvitane: cannot read %s\n", commandsFile.c_str());
            return 1;
        }
    }
    std::istream& input = commandsFile.empty() ? std::cin : file;
    bool interactive = commandsFile.empty() && ::isatty(STDIN_FILENO);

    // Lines are read off the main thread, so that the device keeps running while a person thinks; each
    // runs on the main thread, and the next is read once it is done.
    std::thread reader([&] {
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
                done.set_value(goOn);
            });
            more = done.get_future().get();
        }
        fnd::DispatchQueue::main()->async([] { fnd::RunLoop::main()->stop(); });
    });
    fnd::RunLoop::main()->run();
    reader.join();
    AppRunner::instance()->stop();
    std::cout << std::flush;
    std::_Exit(0);
}
