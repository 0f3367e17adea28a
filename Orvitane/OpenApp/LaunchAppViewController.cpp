/*
 * Runs the screen that chooses an app to open, by scanning a QR code or typing an address. Both
 * paths enter the loading state, check the address asynchronously through validateBrovakUrl, then
 * store it in AppPreferences and segue to OpenBrovakApp. prepareForSegue rebuilds the bundle and
 * runtime addresses from those preferences. m_uiState drives the field's opacity and the error
 * messages. viewWillAppear resets the state and starts scanning and the observers;
 * viewDidDisappear stops them. Keyboard and rotation notifications resize the view and move the QR
 * mask from calculateQRMaskRect.
 */
#include "Orvitane/OpenApp/LaunchAppViewController.h"

#include "BrovakNative/AppPreferences.h"
#include "BrovakNative/AppUrl.h"
#include "BrovakNative/BrovakApp.h"
#include "Orvitane/OpenApp/BrovakAppViewController.h"
#include "Orvitane/URLValidator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FatalError.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

#include <algorithm>

namespace {

// Outlets are preconditions: the storyboard must have connected them.
template <class T> std::shared_ptr<T> required(const std::weak_ptr<T>& outlet, const char* name) {
    // A failed lock means the outlet was never connected or its object is gone; either way the
    // program ends, naming the outlet.
    auto object = outlet.lock();
    if (!object)
        fnd::fatalError(std::string("Unexpectedly found nil while unwrapping the outlet ") + name);
    return object;
}

// Gives the keyboard's animation time only when userInfo is an object holding a number under that
// key; callers fall back to KEYBOARD_ANIMATION_DURATION_IN_S.
std::optional<double> animationDuration(const fnd::Notification& notification) {
    const auto& info = notification.userInfo;
    if (!info.is_object() || !info.contains(ui::Keyboard::animationDurationUserInfoKey))
        return std::nullopt;
    const auto& value = info[ui::Keyboard::animationDurationUserInfoKey];
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

} // namespace

// #name turns the argument into text: OUTLET(urlField) reports "urlField", and
// OUTLET(self->urlField) reports "self->urlField".
#define OUTLET(name) required(name, #name)

std::shared_ptr<LaunchAppViewController> LaunchAppViewController::create() {
    return std::shared_ptr<LaunchAppViewController>(new LaunchAppViewController);
}

std::shared_ptr<LaunchAppViewController> LaunchAppViewController::create(const ui::Coder&) {
    return create();
}

void LaunchAppViewController::registerClass() {
    using C = LaunchAppViewController;
    // The outlet types come from the member pointers; the action names must match the storyboard's
    // connections.
    ui::ClassRegistry::shared()
        .registerClass<C>("LaunchAppViewController", "ViewController",
                          ui::ClassRegistry::CoderFactory([](const ui::Coder& coder) {
                              return std::static_pointer_cast<ui::Object>(C::create(coder));
                          }))
        .outlet("developerModeSwitch", &C::developerModeSwitch)
        .outlet("urlField", &C::urlField)
        .outlet("qrView", &C::qrView)
        .outlet("maskView", &C::maskView)
        .outlet("darkBackgroundView", &C::darkBackgroundView)
        .outlet("clearDataSwitch", &C::clearDataSwitch)
        .outlet("accessViaURLContainer", &C::accessViaURLContainer)
        .outlet("errorContainerView", &C::errorContainerView)
        .outlet("errorLabel", &C::errorLabel)
        .outlet("goButton", &C::goButton)
        .outlet("scanQrLabelContainer", &C::scanQrLabelContainer)
        .outlet("clearDataControlGroup", &C::clearDataControlGroup)
        .action("onGoPressed", [](C& c, const std::shared_ptr<ui::Object>& sender) { c.onGoPressed(sender); })
        .action("unfocusTextInput",
                [](C& c, const std::shared_ptr<ui::Object>& sender) { c.unfocusTextInput(sender); });
}

std::shared_ptr<LaunchAppViewController> LaunchAppViewController::self() {
    return std::static_pointer_cast<LaunchAppViewController>(shared_from_this());
}

// Only a real change runs updateUIState. qrScanningSucceeded passes through loading before an
// error state, so a second bad scan still shows its message.
void LaunchAppViewController::setUiState(State state) {
    const State previous = m_uiState;
    m_uiState = state;
    if (state != previous)
        updateUIState();
}

void LaunchAppViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The controller is the delegate both for scan results and for the field's return key.
    OUTLET(qrView)->setDelegate(self());
    auto field = OUTLET(urlField);
    field->setKeyboardType(ui::KeyboardType::URL);
    field->setDelegate(self());
    // The address container starts invisible; keyboardWillShow reveals it.
    OUTLET(accessViaURLContainer)->layer()->setOpacity(0);
    field->layer()->setCornerRadius(30);
    const auto placeholder = field->placeholder();
    // With no placeholder nothing is restyled; otherwise the same text is set again in light gray.
    if (!placeholder)
        return;
    ui::AttributedString attributed;
    attributed.string = *placeholder;
    attributed.foregroundColor = ui::Color::lightGray();
    field->setAttributedPlaceholder(attributed);
}

void LaunchAppViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Clears any error or loading state left from an earlier visit.
    setUiState(State::idle);
    OUTLET(qrView)->startScanning();
    // The field shows the address last stored by launchApp.
    OUTLET(urlField)->setText(AppPreferences::getAppUrl());
    registerNotificationObservers();
}

void LaunchAppViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    unregisterNotificationObservers();
    OUTLET(qrView)->stopScanning();
}

// Any other QRViewDelegate method is reported as not handled.
bool LaunchAppViewController::respondsTo(QRViewDelegate::Method method) const {
    return method == QRViewDelegate::Method::qrScanningSucceeded ||
           method == QRViewDelegate::Method::qrScanningFailed;
}

// Needs a JSON object with a string "url": {"url":"abc"} gives "abc", while plain text, an array
// or {"url":5} give nothing. Parsing with exceptions off yields a discarded value instead of
// throwing.
std::optional<std::string> LaunchAppViewController::urlFromQrPayload(const std::string& text) {
    const auto payload = nlohmann::json::parse(text, nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        return std::nullopt;
    const auto url = payload.find("url");
    if (url == payload.end() || !url->is_string())
        return std::nullopt;
    return url->get<std::string>();
}

void LaunchAppViewController::qrScanningSucceeded(const std::optional<std::string>& code) {
    // A scan that arrives while a check is still running is ignored.
    if (m_uiState == State::loading)
        return;
    setUiState(State::loading);
    if (!code) {
        setUiState(State::invalidQRCode);
        return;
    }
    const auto found = urlFromQrPayload(*code);
    if (!found) {
        setUiState(State::invalidQRCode);
        return;
    }
    const std::string url = *found;
    // The address must pass both the probe and AppUrl::isValid. The callback holds a strong self,
    // which keeps the controller alive until the probe answers.
    validateBrovakUrl(url, [self = self(), url](bool isValid) {
        if (isValid && AppUrl::isValid(url))
            self->launchApp(url);
        else
            self->setUiState(State::invalidQRCode);
    });
}

void LaunchAppViewController::qrScanningFailed() {
    showErrorDialog("Could not initialize QR scanning.");
}

bool LaunchAppViewController::textFieldShouldReturn(ui::TextField& textField) {
    // A return pressed during a check starts nothing new.
    if (m_uiState == State::loading)
        return true;
    setUiState(State::loading);
    const std::string text = textField.text().value_or("");
    // On success the state goes back to idle after the segue is requested. Any failure ends in
    // invalidInput, including a field edited into an address that is no longer valid.
    validateBrovakUrl(text, [self = self()](bool isValid) {
        if (isValid) {
            // The field as it is now, not as it was probed.
            const auto current = OUTLET(self->urlField)->text();
            if (current && AppUrl::isValid(*current)) {
                OUTLET(self->qrView)->stopScanning();
                OUTLET(self->urlField)->resignFirstResponder();
                self->launchApp(*current);
                self->setUiState(State::idle);
                return;
            }
        }
        self->setUiState(State::invalidInput);
    });
    return true;
}

// Go runs the same path as the return key, so both share the loading guard.
void LaunchAppViewController::onGoPressed(const std::shared_ptr<ui::Object>&) {
    (void)textFieldShouldReturn(*OUTLET(urlField));
}

void LaunchAppViewController::unfocusTextInput(const std::shared_ptr<ui::Object>&) {
    OUTLET(urlField)->resignFirstResponder();
}

void LaunchAppViewController::validateBrovakUrl(const std::string& url,
                                                std::function<void(bool)> onCompletion) {
    // forValidation derives the address to probe; one it cannot use fails at once, before
    // URLValidator is asked.
    auto probe = AppUrl::forValidation(url);
    if (!probe) {
        onCompletion(false);
        return;
    }
    URLValidator::validate(*probe, std::move(onCompletion));
}

void LaunchAppViewController::launchApp(const std::string& url) {
    // Preferences are written before the segue because prepareForSegue reads them back to build
    // the app. Remote debugging is always turned off, and developer mode follows the switch.
    AppPreferences::setAppUrl(url);
    AppPreferences::remoteDebugging(false);
    AppPreferences::devMode(OUTLET(developerModeSwitch)->isOn());
    performSegue("OpenBrovakApp", nullptr);
}

void LaunchAppViewController::prepareForSegue(const ui::StoryboardSegue& segue,
                                              const std::shared_ptr<ui::Object>&) {
    // Segues to any other kind of screen pass through unchanged.
    auto destination = std::dynamic_pointer_cast<BrovakAppViewController>(segue.destination());
    if (!destination)
        return;
    auto bundleUrl =
        AppUrl::forBundle(AppPreferences::getAppUrl(), AppPreferences::getRemoteDebuggingPackagerPort(),
                          AppPreferences::remoteDebuggingEnabled(), AppPreferences::devModeEnabled());
    auto runtimeUrl = AppUrl::forRuntime(AppPreferences::getAppUrl());
    // If either address cannot be derived from the stored address, the program ends.
    if (!bundleUrl || !runtimeUrl)
        fnd::fatalError("No bundle or runtime address for the stored app address");
    // The clear-data switch is read now, at segue time.
    destination->setupBrovakApp(BrovakApp::create(*bundleUrl, *runtimeUrl, getWarningFilterValue(),
                                                  std::nullopt, true, OUTLET(clearDataSwitch)->isOn(),
                                                  ui::Storyboard::named("ReactApp")));
}

// Loading dims the field to half opacity. Every other state restores full opacity, and the two
// error states also show their message.
void LaunchAppViewController::updateUIState() {
    auto field = OUTLET(urlField);
    switch (m_uiState) {
    case State::idle:
        field->layer()->setOpacity(1.0f);
        break;
    case State::loading:
        field->layer()->setOpacity(0.5f);
        break;
    case State::invalidInput:
        field->layer()->setOpacity(1.0f);
        showBundlerNotRunningError();
        break;
    case State::invalidQRCode:
        field->layer()->setOpacity(1.0f);
        showInvalidQRCodeError();
        break;
    }
}

void LaunchAppViewController::showBundlerNotRunningError() {
    showErrorDialog("The URL provided does not point to a valid Brovak app.");
}

void LaunchAppViewController::showInvalidQRCodeError() {
    showErrorDialog("This is not a Brovak QR code.");
}

void LaunchAppViewController::showErrorDialog(const std::string& error) {
    OUTLET(errorLabel)->setText(error);
    // The label text always changes. A dialog already showing is neither animated again nor given
    // a new timer, so it hides 3 seconds after it first appeared, not after the latest error.
    if (m_errorShown)
        return;
    m_errorShown = true;
    animateErrorDialog(0.0f, 1.0f);
    // The closure holds a strong self, so the fade-out runs even if the screen has gone.
    fnd::DispatchQueue::main()->asyncAfter(fnd::seconds(3.0), [self = self()] {
        self->animateErrorDialog(1.0f, 0.0f);
        self->m_errorShown = false;
    });
}

void LaunchAppViewController::animateErrorDialog(float from, float to) {
    auto animation = ui::BasicAnimation::create("opacity");
    animation->duration = 0.25;
    animation->fromValue = from;
    animation->toValue = to;
    animation->fillMode = ui::FillMode::forwards;
    // With forwards fill and no removal on completion, the layer keeps showing the end opacity
    // after the 0.25 s animation. The layer's own opacity value is not changed.
    animation->isRemovedOnCompletion = false;
    OUTLET(errorContainerView)->layer()->addAnimation(animation, "opacity");
}

// Layout.

ui::Rect LaunchAppViewController::calculateQRMaskRect(ui::Size size) const {
    // The square is centred, then moved up by any overlap with the clear-data group, but never
    // above 0. Example: height 800 and side 300 give y 250 and bottom 550; a group top of 500
    // moves y to 200.
    double side = std::min(size.width, size.height) * MASK_RELATIVE_SIZE;
    if (side > MAX_MASK_SIZE)
        side = MAX_MASK_SIZE;
    const double x = (size.width - side) / 2;
    double y = (size.height - side) / 2;
    const double bottom = y + side;
    const double groupTop = OUTLET(clearDataControlGroup)->frame().minY();
    if (bottom > groupTop)
        y = std::max(y - (bottom - groupTop), 0.0);
    return {x, y, side, side};
}

void LaunchAppViewController::setupQrCodeMask(ui::Size size) {
    OUTLET(maskView)->mask(calculateQRMaskRect(size));
}

// Each container is hidden when its bottom edge passes what it must stay above: the address
// container above the clear-data group, and the scan hint above the mask square.
void LaunchAppViewController::updateUIForOrientation(ui::Size size) {
    const ui::Rect rect = calculateQRMaskRect(size);
    auto access = OUTLET(accessViaURLContainer);
    access->setHidden(access->frame().maxY() > OUTLET(clearDataControlGroup)->frame().minY());
    auto hint = OUTLET(scanQrLabelContainer);
    hint->setHidden(hint->frame().maxY() > rect.minY());
}

void LaunchAppViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // Every layout pass recomputes from the current view size, so the mask follows keyboard
    // resizes as well.
    const ui::Size size = view()->frame().size;
    updateUIForOrientation(size);
    setupQrCodeMask(size);
}

void LaunchAppViewController::viewWillTransition(
    ui::Size toSize, const std::shared_ptr<ui::TransitionCoordinator>& coordinator) {
    ui::ViewController::viewWillTransition(toSize, coordinator);
    // The flag stays set until the orientation notification arrives; keyboard notifications in
    // between change nothing.
    m_deviceRotating = true;
    // The coming size is used, so the containers and mask match the new orientation before the
    // view takes it on.
    updateUIForOrientation(toSize);
    setupQrCodeMask(toSize);
}

void LaunchAppViewController::deviceRotated() {
    m_deviceRotating = false;
    // Clears the rotation flag, then runs QRView's setup again.
    OUTLET(qrView)->setup();
}

void LaunchAppViewController::registerNotificationObservers() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The observers hold only a weak reference, so the notification center does not keep the
    // controller alive. The ids are kept so they can be removed.
    std::weak_ptr<LaunchAppViewController> weak = self();
    m_observers.push_back(
        center.addObserver(ui::Keyboard::willShowNotification, nullptr, [weak](const fnd::Notification& n) {
            if (auto s = weak.lock())
                s->keyboardWillShow(n);
        }));
    m_observers.push_back(
        center.addObserver(ui::Keyboard::willHideNotification, nullptr, [weak](const fnd::Notification& n) {
            if (auto s = weak.lock())
                s->keyboardWillHide(n);
        }));
    m_observers.push_back(center.addObserver(ui::Device::orientationDidChangeNotification, nullptr,
                                             [weak](const fnd::Notification&) {
                                                 if (auto s = weak.lock())
                                                     s->deviceRotated();
                                             }));
}

void LaunchAppViewController::unregisterNotificationObservers() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Every id is removed and the list cleared, so the next viewWillAppear can register again
    // without duplicates.
    for (auto id : m_observers)
        center.removeObserver(id);
    m_observers.clear();
}

void LaunchAppViewController::keyboardWillShow(const fnd::Notification& notification) {
    if (m_deviceRotating)
        return;
    // Scanning stops at once; the layout change waits for the debounce.
    OUTLET(qrView)->stopScanning();
    // Each show notification cancels the pending task, so in a burst within
    // KEYBOARD_SHOW_ANIMATION_DEBOUNCE_TIME_IN_S only the last one applies.
    if (m_keyboardShowTask)
        m_keyboardShowTask->cancel();
    m_keyboardShowTask = fnd::DispatchWorkItem::create([self = self(), notification] {
        const auto& info = notification.userInfo;
        if (!info.is_object() || !info.contains(ui::Keyboard::frameEndUserInfoKey))
            return;
        const auto endFrame = ui::rectFromJson(info[ui::Keyboard::frameEndUserInfoKey]);
        if (!endFrame)
            return;
        const auto duration = animationDuration(notification);
        auto root = self->view();
        ui::Rect frame = root->frame();
        // Example: a screen 800 high and a keyboard 300 high leave a view 500 high.
        frame.size.height = ui::Screen::main()->bounds().height() - endFrame->height();
        root->setFrame(frame);
        OUTLET(self->darkBackgroundView)->layer()->setOpacity(1.0f);
        OUTLET(self->accessViaURLContainer)->layer()->setOpacity(1.0f);
        OUTLET(self->qrView)->layer()->setOpacity(0.0f);
        // The frame and opacities are already set; the block only lays out, so the subviews move
        // into the new frame over the keyboard's duration.
        ui::View::animate(duration.value_or(KEYBOARD_ANIMATION_DURATION_IN_S),
                          [&] { root->layoutIfNeeded(); });
    });
    fnd::DispatchQueue::main()->asyncAfter(fnd::seconds(KEYBOARD_SHOW_ANIMATION_DEBOUNCE_TIME_IN_S),
                                           m_keyboardShowTask);
}

void LaunchAppViewController::keyboardWillHide(const fnd::Notification& notification) {
    if (m_deviceRotating)
        return;
    // Hiding runs at once, with no debounce, restoring the full screen height and the QR view.
    OUTLET(qrView)->startScanning();
    const auto duration = animationDuration(notification);
    auto root = view();
    ui::Rect frame = root->frame();
    frame.size.height = ui::Screen::main()->bounds().height();
    root->setFrame(frame);
    OUTLET(darkBackgroundView)->layer()->setOpacity(0.0f);
    OUTLET(accessViaURLContainer)->layer()->setOpacity(0.0f);
    OUTLET(qrView)->layer()->setOpacity(1.0f);
    // The mask is recomputed for the restored size before the layout animates.
    setupQrCodeMask(root->frame().size);
    ui::View::animate(duration.value_or(KEYBOARD_ANIMATION_DURATION_IN_S), [&] { root->layoutIfNeeded(); });
}
