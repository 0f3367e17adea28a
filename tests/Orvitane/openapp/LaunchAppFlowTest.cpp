#include "LaunchAppTest.h"

#include "platform/foundation/UrlTransport.h"
#include "platform/script/Bridge.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"

using namespace openapptest;

namespace {

class LaunchAppFlowTest : public LaunchAppTest {
protected:
    // Opens the developer menu of the running app with a shake and returns to the launcher.
    void returnToHomescreen() {
        // Taken away first, or the scanner would read it again when it starts.
        camera->takeAwayPicture();
        ASSERT_TRUE(ui::Input::shake());
        advance(0.5);
        ASSERT_TRUE(ui::Input::tapAlertAction("Return To Homescreen"));
        advance(1);
    }

    // The running app's text on the app window.
    static bool appTextShown() {
        auto label = std::dynamic_pointer_cast<ui::Label>(ui::Input::find(appText));
        return label && ui::Input::isVisible(*label);
    }

    void expectBackOnTheLauncher(const std::string& storedAddress) {
        EXPECT_FALSE(appScreenOnTop());
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_FALSE(window->isHidden());
        EXPECT_EQ(ui::Application::shared()->keyWindow(), window);
        EXPECT_EQ(screen->uiState(), State::idle);
        EXPECT_EQ(fieldOpacity(), 1.0f);
        EXPECT_EQ(screen->urlField.lock()->text(), storedAddress);
        EXPECT_TRUE(scannerRunning());
        EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::lightContent);
        EXPECT_FALSE(AppRunner::instance()->getBridge());
    }
};

} // namespace

TEST_F(LaunchAppFlowTest, AQrCodeHeldUpOpensTheAppAndReturnToHomescreenComesBack) {
    showLauncher();
    EXPECT_EQ(screen->uiState(), State::idle);
    EXPECT_TRUE(scannerRunning());
    EXPECT_EQ(screen->urlField.lock()->text(), "");
    AppPreferences::remoteDebugging(true);

    // Extra members of the payload are ignored.
    auto payload = nlohmann::json{{"url", server.baseUrl()}, {"name", "demo"}, {"version", 3}};
    ASSERT_TRUE(holdUp(payload.dump()));
    ASSERT_TRUE(waitForApp());
    pump();
    EXPECT_TRUE(pumpUntil([] { return appTextShown(); }));
    ASSERT_EQ(server.requests("/components.json").size(), 1u);
    EXPECT_EQ(server.requests("/components.json")[0].method, "GET");
    const auto bundleRequests = server.requests("/n/index.bundle");
    ASSERT_EQ(bundleRequests.size(), 1u);
    // Developer mode is on in the package's storyboard, remote debugging is switched off by the launch.
    EXPECT_EQ(bundleRequests[0].query, "platform=ios&dev=true&minify=false");

    EXPECT_EQ(AppPreferences::getAppUrl(), server.baseUrl());
    EXPECT_FALSE(AppPreferences::remoteDebuggingEnabled());
    EXPECT_TRUE(AppPreferences::devModeEnabled());
    EXPECT_TRUE(appScreenOnTop());
    EXPECT_TRUE(window->isHidden());
    advance(1);
    // The push finished although the launcher's window went away while it ran.
    EXPECT_EQ(screen->appearanceState(), ui::AppearanceState::disappeared);
    EXPECT_FALSE(scannerRunning());
    EXPECT_EQ(ui::Application::shared()->statusBarStyle(), ui::StatusBarStyle::darkContent);
    // A scanned launch stays loading while the app runs: further codes are ignored.
    EXPECT_EQ(screen->uiState(), State::loading);
    EXPECT_EQ(fieldOpacity(), 0.5f);

    // The app that was built: gestures on, warnings filter all, no id, the loading screen behind.
    auto app =
        std::dynamic_pointer_cast<BrovakAppViewController>(navigation->topViewController())->brovakApp();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->runtimeUrl().absoluteString(), server.baseUrl() + "/");
    EXPECT_EQ(app->warningsFilter(), WarningsFilter::all);
    EXPECT_FALSE(app->id());
    EXPECT_TRUE(app->enableGestures());
    EXPECT_FALSE(app->clearDataAtLaunch());
    ASSERT_TRUE(app->reactLoadingStoryboard());
    EXPECT_EQ(app->reactLoadingStoryboard()->name(), "ReactApp");
    EXPECT_TRUE(ui::Input::find("loading_screen"));

    returnToHomescreen();
    expectBackOnTheLauncher(server.baseUrl());
    EXPECT_FALSE(ui::Input::find(appText));
}

TEST_F(LaunchAppFlowTest, ATypedAddressSentWithReturnOrGoOpensTheAppWithTheSwitches) {
    showLauncher();
    for (bool withGo : {false, true}) {
        SCOPED_TRACE(withGo ? "Go" : "Return");
        oslog::ConsoleLog::clear();
        // The switches as the developer left them.
        ASSERT_TRUE(ui::Input::tap("developer_mode_switch"));
        ASSERT_TRUE(ui::Input::tap("clear_data_switch"));
        const bool devMode = screen->developerModeSwitch.lock()->isOn();
        const bool clearData = screen->clearDataSwitch.lock()->isOn();
        EXPECT_EQ(clearData, !withGo);
        typeAddress("  " + server.baseUrl() + "/  ");
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        // The screen has made room for the keyboard: Go sits above it.
        advance(0.5);
        ASSERT_LT(screen->view()->frame().height(), 667);
        ASSERT_TRUE(withGo ? ui::Input::tap("go_button") : ui::Input::pressReturn());
        EXPECT_EQ(screen->uiState(), State::loading);
        EXPECT_EQ(fieldOpacity(), 0.5f);
        ASSERT_TRUE(waitForApp());
        EXPECT_EQ(screen->uiState(), State::idle);
        EXPECT_EQ(fieldOpacity(), 1.0f);
        EXPECT_FALSE(ui::Keyboard::shared().isVisible());
        // Stored trimmed; the app is built from what was stored.
        EXPECT_EQ(AppPreferences::getAppUrl(), server.baseUrl() + "/");
        EXPECT_EQ(AppPreferences::devModeEnabled(), devMode);
        auto app =
            std::dynamic_pointer_cast<BrovakAppViewController>(navigation->topViewController())->brovakApp();
        ASSERT_TRUE(app);
        EXPECT_EQ(app->clearDataAtLaunch(), clearData);
        EXPECT_EQ(app->bundleUrl().absoluteString(),
                  server.baseUrl() + "/n/index.bundle?platform=ios&dev=" +
                      (devMode ? "true&minify=false" : "false&minify=true"));
        advance(1);
        EXPECT_FALSE(scannerRunning());

        returnToHomescreen();
        expectBackOnTheLauncher(server.baseUrl() + "/");
    }
}

// Every payload but an object with a text "url" is refused before any request, to any address: the
// transport counts them all. A misread payload would be probed on this machine only (2130706433 is
// 127.0.0.1, text that is no address falls back to localhost), and the first one stops the test.
TEST_F(LaunchAppFlowTest, PayloadsThatAreNotAnObjectWithATextUrlAreNotBrovakCodes) {
    showLauncher();
    const std::string payloads[] = {R"({"url": 2130706433})",
                                    R"({"url": {"host": "127.0.0.1", "port": 8080}})",
                                    R"({"url": ["http://127.0.0.1:8080"]})",
                                    R"("http://127.0.0.1:8080")",
                                    R"(["http://127.0.0.1:8080"])",
                                    "42",
                                    "http://127.0.0.1:8080",
                                    R"({"name": "app"})",
                                    R"({"URL": "http://127.0.0.1:8080"})",
                                    R"({"url": null})",
                                    "{"};
    const auto requestsBefore = fnd::detail::UrlTransport::transfersStarted();
    for (const auto& payload : payloads) {
        SCOPED_TRACE(payload);
        ASSERT_TRUE(holdUp(payload));
        // A probe would have been started by now: the screen starts it when it takes the code.
        ASSERT_EQ(fnd::detail::UrlTransport::transfersStarted(), requestsBefore);
        EXPECT_TRUE(waitForState(State::invalidQRCode));
        EXPECT_EQ(errorText(), "This is not a Brovak QR code.");
        EXPECT_EQ(fieldOpacity(), 1.0f);
        // The next code starts over from invalidQRCode.
        camera->takeAwayPicture();
        screen->qrScanningSucceeded(std::nullopt);
        EXPECT_EQ(screen->uiState(), State::invalidQRCode);
    }
    EXPECT_EQ(fnd::detail::UrlTransport::transfersStarted(), requestsBefore);
    EXPECT_EQ(AppPreferences::getAppUrl(), "");
}

// What the probe answers decides; a typed address that fails turns invalidInput, a scanned one
// invalidQRCode, each with its dialog.
TEST_F(LaunchAppFlowTest, OnlyAProbeAnswered200LaunchesTypedOrScanned) {
    int closedPort = 0;
    {
        support::LoopbackServer closed;
        closedPort = closed.port();
    }
    support::LoopbackServer redirecting;
    support::LoopbackAnswer redirect;
    redirect.redirectTo = server.url("/components.json");
    redirecting.answer("/components.json", redirect);
    support::LoopbackServer noContent, missing;
    noContent.answer("/components.json", 204, "");
    serveApp(redirecting);

    showLauncher();
    const struct {
        const char* name;
        std::string address;
        bool launches;
    } cases[] = {{"200", server.baseUrl(), true},
                 {"redirect to 200", redirecting.baseUrl(), true},
                 {"204", noContent.baseUrl(), false},
                 {"404", missing.baseUrl(), false},
                 {"refused", "http://127.0.0.1:" + std::to_string(closedPort), false}};
    for (bool scanned : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scanned ? " scanned" : " typed"));
            oslog::ConsoleLog::clear();
            AppPreferences::setAppUrl("http://127.0.0.1:1/stored");
            if (scanned) {
                // The keyboard stops the scanner: dismissed by a tap beside the field.
                ASSERT_TRUE(ui::Input::tapAt({187, 300}));
                ASSERT_TRUE(holdUp(qrPayload(c.address)));
            } else {
                typeAddress(c.address);
                ASSERT_TRUE(ui::Input::pressReturn());
            }
            if (c.launches) {
                ASSERT_TRUE(waitForApp());
                EXPECT_EQ(AppPreferences::getAppUrl(), c.address);
                advance(1);
                camera->takeAwayPicture();
                AppRunner::instance()->stop();
                advance(1);
                EXPECT_EQ(screen->uiState(), State::idle);
                continue;
            }
            const State failed = scanned ? State::invalidQRCode : State::invalidInput;
            ASSERT_TRUE(waitForState(failed));
            EXPECT_FALSE(appScreenOnTop());
            // Full opacity again in either failed state; only loading dims the field.
            EXPECT_EQ(fieldOpacity(), 1.0f);
            EXPECT_EQ(errorText(), scanned ? "This is not a Brovak QR code."
                                           : "The URL provided does not point to a valid Brovak app.");
            // Nothing is stored when the probe fails.
            EXPECT_EQ(AppPreferences::getAppUrl(), "http://127.0.0.1:1/stored");
            camera->takeAwayPicture();
            advance(4);
        }
}

TEST_F(LaunchAppFlowTest, AnAddressTheProbeAcceptsMustStillPassTheAddressCheck) {
    showLauncher();
    const std::string rejected[] = {server.url("/app"), server.baseUrl() + "?x=1"};
    for (const auto& address : rejected) {
        SCOPED_TRACE(address);
        typeAddress(address);
        ASSERT_TRUE(ui::Input::pressReturn());
        ASSERT_TRUE(waitForState(State::invalidInput));
        EXPECT_EQ(errorText(), "The URL provided does not point to a valid Brovak app.");
        EXPECT_EQ(fieldOpacity(), 1.0f);
        EXPECT_EQ(AppPreferences::getAppUrl(), "");
        EXPECT_FALSE(appScreenOnTop());
    }
    // The same by QR code.
    ASSERT_TRUE(ui::Input::tapAt({187, 300}));
    ASSERT_TRUE(holdUp(qrPayload(server.url("/app"))));
    ASSERT_TRUE(waitForState(State::invalidQRCode));
    EXPECT_FALSE(appScreenOnTop());
}

TEST_F(LaunchAppFlowTest, WhileAProbeRunsReturnAndCodesAreIgnoredAndTheFieldAsItIsThenIsLaunched) {
    support::LoopbackAnswer slow;
    slow.status = 200;
    slow.delaySeconds = 0.5;
    server.answer("/components.json", slow);
    showLauncher();
    typeAddress("http://127.0.0.1:1");
    ASSERT_TRUE(ui::Input::pressReturn());
    EXPECT_EQ(screen->uiState(), State::loading);
    // The first address is probed, but the field is edited meanwhile: the text then in it is launched.
    ASSERT_TRUE(ui::Input::pressReturn());
    ASSERT_TRUE(ui::Input::tap("go_button"));
    screen->qrScanningSucceeded(qrPayload(server.baseUrl()));
    EXPECT_EQ(screen->uiState(), State::loading);
    EXPECT_EQ(fieldOpacity(), 0.5f);
    EXPECT_TRUE(waitForState(State::invalidInput));
    EXPECT_TRUE(server.requests().empty());

    support::LoopbackServer first;
    first.answer("/components.json", slow);
    typeAddress(first.baseUrl());
    ASSERT_TRUE(ui::Input::pressReturn());
    ASSERT_TRUE(first.waitForRequests("/components.json"));
    typeAddress(server.baseUrl());
    ASSERT_TRUE(waitForApp());
    EXPECT_EQ(AppPreferences::getAppUrl(), server.baseUrl());
    EXPECT_TRUE(server.requests("/components.json").empty());
}

TEST_F(LaunchAppFlowTest, TheErrorDialogHidesThreeSecondsAfterItFirstAppeared) {
    showLauncher();
    EXPECT_EQ(errorOpacity(), 0.0f);
    ASSERT_TRUE(holdUp("not a code of ours"));
    ASSERT_EQ(screen->uiState(), State::invalidQRCode);
    advance(0.25);
    EXPECT_EQ(errorOpacity(), 1.0f);
    EXPECT_TRUE(screen->errorShown());
    EXPECT_TRUE(ui::Input::find("This is not a Brovak QR code."));

    // A second error two seconds later changes the text only.
    advance(1.75);
    typeAddress("http://127.0.0.1:1");
    ASSERT_TRUE(ui::Input::pressReturn());
    ASSERT_TRUE(waitForState(State::invalidInput));
    EXPECT_EQ(errorText(), "The URL provided does not point to a valid Brovak app.");
    EXPECT_EQ(errorOpacity(), 1.0f);
    advance(0.99);
    EXPECT_EQ(errorOpacity(), 1.0f);
    advance(0.01 + 0.25);
    EXPECT_EQ(errorOpacity(), 0.0f);
    EXPECT_FALSE(screen->errorShown());
    // The state stays: it does not time out with the dialog.
    EXPECT_EQ(screen->uiState(), State::invalidInput);

    // A third error after the hide fades the dialog in again.
    ASSERT_TRUE(ui::Input::tapAt({187, 300}));
    ASSERT_TRUE(holdUp("[1, 2]"));
    ASSERT_EQ(screen->uiState(), State::invalidQRCode);
    advance(0.1);
    EXPECT_GT(errorOpacity(), 0.0f);
    EXPECT_LT(errorOpacity(), 1.0f);
    advance(0.15);
    EXPECT_EQ(errorOpacity(), 1.0f);
    advance(3);
    EXPECT_EQ(errorOpacity(), 0.0f);
}

TEST_F(LaunchAppFlowTest, ABadCodeHeldUpTurnsEveryFrameAndTheDialogStillHidesOnTime) {
    showLauncher();
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(holdUp(frame % 2 ? "[]" : "{}"));
        ASSERT_EQ(screen->uiState(), State::invalidQRCode);
        advance(0.5);
    }
    // Appeared at the first frame, two seconds ago: hides one second later.
    EXPECT_EQ(errorOpacity(), 1.0f);
    advance(1.25);
    EXPECT_EQ(errorOpacity(), 0.0f);
}

TEST_F(LaunchAppFlowTest, WithoutACameraScanningFailsAndTypingStillWorks) {
    av::CaptureDevice::setDefaultVideoDevice(nullptr);
    showLauncher();
    pump();
    EXPECT_EQ(errorText(), "Could not initialize QR scanning.");
    advance(0.25);
    EXPECT_EQ(errorOpacity(), 1.0f);
    EXPECT_EQ(screen->uiState(), State::idle);

    typeAddress(server.baseUrl());
    ASSERT_TRUE(ui::Input::pressReturn());
    ASSERT_TRUE(waitForApp());
    EXPECT_TRUE(appScreenOnTop());
    advance(1);
    AppRunner::instance()->stop();
    advance(1);
    EXPECT_EQ(screen->uiState(), State::idle);
    EXPECT_EQ(screen->urlField.lock()->text(), server.baseUrl());
}

TEST_F(LaunchAppFlowTest, ATapOutsideTheFieldDismissesTheKeyboard) {
    showLauncher();
    ASSERT_TRUE(ui::Input::tap("url_field"));
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    ASSERT_TRUE(ui::Input::tapAt({187, 300}));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(screen->urlField.lock()->isFirstResponder());
}

TEST_F(LaunchAppFlowTest, LoadSetUpOfTheField) {
    showLauncher();
    auto field = screen->urlField.lock();
    EXPECT_EQ(field->keyboardType(), ui::KeyboardType::URL);
    EXPECT_EQ(field->layer()->cornerRadius(), 30);
    ASSERT_TRUE(field->attributedPlaceholder());
    EXPECT_EQ(field->attributedPlaceholder()->string, *field->placeholder());
    EXPECT_EQ(field->attributedPlaceholder()->foregroundColor, ui::Color::lightGray());
    EXPECT_EQ(screen->accessViaURLContainer.lock()->layer()->opacity(), 0.0f);
    EXPECT_EQ(screen->qrView.lock()->delegate().get(), static_cast<QRViewDelegate*>(screen.get()));
}

// A server that takes the probe and never answers fails it after the probe's 10-second time-out.
TEST_F(LaunchAppFlowTest, AProbeNeverAnsweredFailsAfterItsTimeOut) {
    support::LoopbackServer silent;
    support::LoopbackAnswer never;
    never.neverAnswers = true;
    silent.answer("/components.json", never);
    showLauncher();
    typeAddress(silent.baseUrl());
    ASSERT_TRUE(ui::Input::pressReturn());
    ASSERT_TRUE(silent.waitForRequests("/components.json"));
    advance(9.9);
    EXPECT_EQ(screen->uiState(), State::loading);
    advance(0.1);
    ASSERT_TRUE(pumpUntil([&] { return screen->uiState() == State::invalidInput; }, 30));
    EXPECT_EQ(errorText(), "The URL provided does not point to a valid Brovak app.");
    EXPECT_FALSE(appScreenOnTop());
}
