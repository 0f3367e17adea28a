#pragma once

#include "BrovakNative/AppPreferences.h"
#include "BrovakNative/AppRunner.h"
#include "BrovakNative/NativeModuleRegistration.h"
#include "Orvitane/LauncherClasses.h"
#include "Orvitane/OpenApp/BrovakAppViewController.h"
#include "Orvitane/OpenApp/LaunchAppViewController.h"
#include "Orvitane/SwipeBackNavigationController.h"
#include "device/DeviceApplicationDelegate.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/capture/CaptureSession.h"
#include "platform/log/ConsoleLog.h"
#include "platform/log/LogStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClockTest.h"
#include "tests/support/QrPicture.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace openapptest {

using State = LaunchAppViewController::State;

inline av::Picture picture(const support::QrPicture& qr) {
    auto p = av::Picture::fromPixels(qr.width(), qr.height(), av::PixelFormat::luminance, qr.pixels());
    if (!p)
        throw std::runtime_error("bad test picture");
    return *p;
}

// The launcher on the device: the real package, the open-an-app scene of "OpenApp" at the root of a
// navigation controller in the key window, a camera, and a loopback server that serves an app.
class LaunchAppTest : public support::ManualClockTest {
protected:
    static constexpr const char* appText = "hello from the app";
    static constexpr const char* appRunning = "app running";

    void SetUp() override {
        support::ManualClockTest::SetUp();
        registerBrovakNativeModules();
        registerLauncherClasses();
        oslog::ConsoleLog::clear();
        oslog::LogStore::clear();
        av::CaptureDevice::setDefaultVideoDevice(camera);
        ui::Application::shared()->setDelegate(appDelegate);
        ui::Application::shared()->setTerminateHook([this](int status) { terminatedWith = status; });
        serveApp(server);
    }

    void TearDown() override {
        AppRunner::instance()->stop();
        advance(1);
        support::ManualClockTest::TearDown();
    }

    // Shows the screen; call after any change to the camera the test wants the scanner to see.
    void showLauncher() {
        storyboard = ui::Storyboard::named("OpenApp");
        screen = std::dynamic_pointer_cast<LaunchAppViewController>(
            storyboard->instantiateViewController("LaunchApp"));
        ASSERT_TRUE(screen);
        navigation = SwipeBackNavigationController::create(screen);
        window = ui::Window::create();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        appDelegate->setWindow(window);
        // The host takes the launcher's window as the key window of its first use.
        AppRunner::instance();
        pump();
    }

    // /components.json answers 200 and the bundle address the screen builds runs an app "App".
    static void serveApp(support::LoopbackServer& on) {
        on.answer("/components.json", 200, "{}");
        on.answer("/n/index.bundle", 200,
                  std::string("console.log('") + appRunning +
                      "');\nAppRegistry.registerComponent('App', "
                      "function () { return '" +
                      appText + "'; });\n");
    }

    static std::string qrPayload(const std::string& url) { return nlohmann::json{{"url", url}}.dump(); }
    // Holds a code up and waits until the scanner has handed it to the screen (it logs each code
    // after its delegate has taken it).
    bool holdUp(const std::string& text) {
        const auto before = scannedCount();
        camera->present(picture(support::QrPicture::code(text)));
        return pumpUntil([&] { return scannedCount() > before; });
    }
    static std::size_t scannedCount() {
        auto entries = oslog::LogStore::entries();
        return std::size_t(std::count_if(entries.begin(), entries.end(),
                                         [](const auto& e) { return e.category == "QRView"; }));
    }

    // Through the keyboard: focus the field (unless it has the focus), replace its text.
    void typeAddress(const std::string& text) {
        auto field = screen->urlField.lock();
        if (!field->isFirstResponder()) {
            ASSERT_TRUE(ui::Input::tap("url_field"));
        }
        // One delete a character; a delete that takes none fails here instead of looping for ever.
        for (auto left = field->text().value_or("").size(); left > 0; --left) {
            ASSERT_TRUE(ui::Input::deleteBackward());
        }
        ASSERT_EQ(field->text().value_or(""), "");
        if (!text.empty()) {
            ASSERT_TRUE(ui::Input::type(text));
        }
    }

    bool waitForState(State state) {
        return pumpUntil([&] { return screen->uiState() == state; });
    }
    bool waitForApp() {
        return pumpUntil([] {
            auto lines = oslog::ConsoleLog::messages();
            return std::find(lines.begin(), lines.end(), appRunning) != lines.end();
        });
    }
    bool appScreenOnTop() const {
        return std::dynamic_pointer_cast<BrovakAppViewController>(navigation->topViewController()) != nullptr;
    }
    bool scannerRunning() const {
        auto session = screen->qrView.lock()->layer()->session();
        return session && session->isRunning();
    }
    float errorOpacity() const { return screen->errorContainerView.lock()->layer()->presentationOpacity(); }
    std::string errorText() const { return screen->errorLabel.lock()->text().value_or(""); }
    float fieldOpacity() const { return screen->urlField.lock()->layer()->opacity(); }

    support::TempContainer container{ORVI_RESOURCES_DIR};
    std::shared_ptr<av::CaptureDevice> camera = av::CaptureDevice::create();
    support::LoopbackServer server;
    std::shared_ptr<DeviceApplicationDelegate> appDelegate = std::make_shared<DeviceApplicationDelegate>();
    std::shared_ptr<ui::Storyboard> storyboard;
    std::shared_ptr<LaunchAppViewController> screen;
    std::shared_ptr<SwipeBackNavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    std::optional<int> terminatedWith;
};

} // namespace openapptest
