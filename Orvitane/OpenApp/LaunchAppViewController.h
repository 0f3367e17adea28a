#pragma once

#include "BrovakNative/WarningsFilter.h"
#include "Orvitane/QRMaskView.h"
#include "Orvitane/QRView.h"
#include "Orvitane/QRViewDelegate.h"
#include "Orvitane/RoundedCornersUIButton.h"
#include "platform/foundation/DispatchWorkItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Coder.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The screen from which a developer opens an app under development: a QR code held up to the camera,
// or an address typed and sent with Return or Go. The address is probed, stored with the two switches
// and the app screen is opened with an app built from what was stored. A rejected code or address
// shows a small dialog that hides itself three seconds after it appeared. Main thread, all of it.
class LaunchAppViewController : public ui::ViewController,
                                public QRViewDelegate,
                                public ui::TextFieldDelegate {
public:
    enum class State { idle, loading, invalidInput, invalidQRCode };

    static constexpr double MAX_MASK_SIZE = 350.0;
    static constexpr double MASK_RELATIVE_SIZE = 0.6;
    static constexpr double KEYBOARD_ANIMATION_DURATION_IN_S = 0.25;
    static constexpr double KEYBOARD_SHOW_ANIMATION_DEBOUNCE_TIME_IN_S = 0.01;

    static std::shared_ptr<LaunchAppViewController> create();
    // Made from a storyboard, which connects the outlets, the two actions and the segue.
    static std::shared_ptr<LaunchAppViewController> create(const ui::Coder& coder);
    // Lets storyboards make the class "LaunchAppViewController" by name, with its outlets and actions.
    static void registerClass();

    // The app's address in a scanned code's text: a JSON object whose member "url" is a text; other
    // members are ignored. None for any other text.
    static std::optional<std::string> urlFromQrPayload(const std::string& text);

    // Storyboard outlets; a missing one ends the program when it is first used.
    std::weak_ptr<ui::Switch> developerModeSwitch;
    std::weak_ptr<ui::TextField> urlField;
    std::weak_ptr<QRView> qrView;
    std::weak_ptr<QRMaskView> maskView;
    std::weak_ptr<ui::View> darkBackgroundView;
    std::weak_ptr<ui::Switch> clearDataSwitch;
    std::weak_ptr<ui::View> accessViaURLContainer;
    std::weak_ptr<ui::View> errorContainerView;
    std::weak_ptr<ui::Label> errorLabel;
    std::weak_ptr<RoundedCornersUIButton> goButton;
    std::weak_ptr<ui::View> scanQrLabelContainer;
    std::weak_ptr<ui::StackView> clearDataControlGroup;

    State uiState() const { return m_uiState; }
    bool errorShown() const { return m_errorShown; }
    bool deviceRotating() const { return m_deviceRotating; }
    const std::shared_ptr<fnd::DispatchWorkItem>& keyboardShowTask() const { return m_keyboardShowTask; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillTransition(ui::Size toSize,
                            const std::shared_ptr<ui::TransitionCoordinator>& coordinator) override;
    void prepareForSegue(const ui::StoryboardSegue& segue,
                         const std::shared_ptr<ui::Object>& sender) override;

    // QRViewDelegate: this screen takes the read codes and the failure, not the stops.
    bool respondsTo(QRViewDelegate::Method method) const override;
    using ui::Object::respondsTo;
    void qrScanningSucceeded(const std::optional<std::string>& code) override;
    void qrScanningFailed() override;

    // The Return key of the address field; always true.
    bool textFieldShouldReturn(ui::TextField& textField) override;
    // Actions: the Go button, and the tap recogniser that dismisses the keyboard.
    void onGoPressed(const std::shared_ptr<ui::Object>& sender);
    void unfocusTextInput(const std::shared_ptr<ui::Object>& sender);

    // The square cut out of the overlay for a root view of that size.
    ui::Rect calculateQRMaskRect(ui::Size size) const;

protected:
    LaunchAppViewController() = default;

private:
    void setUiState(State state);
    void launchApp(const std::string& url);
    void validateBrovakUrl(const std::string& url, std::function<void(bool)> onCompletion);
    void updateUIState();
    void showBundlerNotRunningError();
    void showInvalidQRCodeError();
    void showErrorDialog(const std::string& error);
    void animateErrorDialog(float from, float to);
    WarningsFilter getWarningFilterValue() const { return WarningsFilter::all; }

    void registerNotificationObservers();
    void unregisterNotificationObservers();
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);
    void deviceRotated();
    void setupQrCodeMask(ui::Size size);
    void updateUIForOrientation(ui::Size size);

    std::shared_ptr<LaunchAppViewController> self();

    std::shared_ptr<fnd::DispatchWorkItem> m_keyboardShowTask;
    State m_uiState = State::idle;
    bool m_errorShown = false;
    bool m_deviceRotating = false;
    std::vector<fnd::NotificationCenter::ObserverId> m_observers;
};
