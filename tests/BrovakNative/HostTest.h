#pragma once

#include "BrovakNative/AppRunner.h"
#include "BrovakNative/BrovakApp.h"
#include "BrovakNative/NativeModuleRegistration.h"
#include "device/DeviceApplicationDelegate.h"
#include "platform/log/ConsoleLog.h"
#include "platform/log/LogStore.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClockTest.h"
#include "tests/support/TempContainer.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest {

// The launcher as the host sees it: an application delegate that keeps the launcher's window.
class RecordingDelegate : public AppRunnerDelegate {
public:
    void onAppClosed() override { ++closed; }
    int closed = 0;
};

inline std::string bundleSource(const std::string& name) {
    std::ifstream in(std::string(ORVI_SOURCE_DIR) + "/tests/BrovakNative/bundles/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A device with the launcher's window on screen, the native modules registered, a fresh container and
// a loopback server for bundles. Every test runs in a process of its own, so the host is new each time.
class HostTest : public support::ManualClockTest {
protected:
    void SetUp() override {
        support::ManualClockTest::SetUp();
        registerBrovakNativeModules();
        oslog::ConsoleLog::clear();
        oslog::LogStore::clear();
        launcherDelegate = std::make_shared<DeviceApplicationDelegate>();
        ui::Application::shared()->setDelegate(launcherDelegate);
        ui::Application::shared()->setTerminateHook([this](int status) { terminatedWith = status; });
        launcherWindow = ui::Window::create();
        launcherWindow->setRootViewController(ui::ViewController::create());
        launcherWindow->makeKeyAndVisible();
        launcherDelegate->setWindow(launcherWindow);
    }

    void TearDown() override {
        AppRunner::instance()->stop();
        pump();
        support::ManualClockTest::TearDown();
    }

    // Serves a script under `path` as a bundle, with an application "App" unless it registers one.
    std::string serveScript(const std::string& path, const std::string& source) {
        server.answer(path, 200,
                      source +
                          "\nif (AppRegistry.getAppKeys().indexOf('App') < 0)\n"
                          "    AppRegistry.registerComponent('App', function () { return 'test app'; });\n");
        return server.url(path);
    }

    // Serves the bundle file under /<name> and answers its address.
    std::string serve(const std::string& file) {
        server.answer("/" + file, 200, bundleSource(file));
        return server.url("/" + file);
    }

    std::shared_ptr<BrovakApp> app(const std::string& bundleUrl, std::optional<std::string> id = std::nullopt,
                                   bool enableGestures = true, bool clearData = false,
                                   WarningsFilter filter = WarningsFilter::all) {
        return BrovakApp::create(*fnd::Url::fromString(bundleUrl), *fnd::Url::fromString(server.url("/")),
                                 filter, std::move(id), enableGestures, clearData);
    }

    static std::vector<std::string> console() { return oslog::ConsoleLog::messages(); }
    static bool consoleHas(const std::string& line) {
        auto lines = console();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static int consoleCount(const std::string& line) {
        auto lines = console();
        return int(std::count(lines.begin(), lines.end(), line));
    }
    // The alert or sheet on top of the key window, as it is now.
    static std::shared_ptr<ui::AlertController> topAlert() {
        auto top = ui::Application::shared()->keyWindow()->rootViewController();
        while (top && top->presentedViewController())
            top = top->presentedViewController();
        return std::dynamic_pointer_cast<ui::AlertController>(top);
    }
    // The same, once its presentation has finished.
    std::shared_ptr<ui::AlertController> shownSheet() {
        advance(1);
        return topAlert();
    }
    // Pumps the main loop until the console shows the line.
    bool waitForConsole(const std::string& line, double realSeconds = 20) {
        return pumpUntil([&] { return consoleHas(line); }, realSeconds);
    }

    support::TempContainer container{ORVI_RESOURCES_DIR};
    support::LoopbackServer server;
    std::shared_ptr<DeviceApplicationDelegate> launcherDelegate;
    std::shared_ptr<ui::Window> launcherWindow;
    std::optional<int> terminatedWith;
};

} // namespace hosttest
