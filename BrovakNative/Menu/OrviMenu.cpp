/*
 * Builds and shows the developer menu. Each show makes a fresh main sheet and advanced sheet,
 * fills them with actions, and presents the main one from the script host's presented controller.
 * Every action carries an accessibility identifier as an associated object, copied onto its view
 * once the sheet is on screen. "Advanced settings" and "Back" reach the sheets through handlers
 * that hold them strongly, so the two sheets keep each other alive. The menu records each build's
 * handler slots and clears them once the build's sheets are off screen, or when the menu is
 * destroyed.
 */
#include "BrovakNative/Menu/OrviMenu.h"

#include "BrovakNative/AppPreferences.h"
#include "BrovakNative/AppRunner.h"
#include "platform/foundation/FatalError.h"
#include "platform/script/Bridge.h"
#include "platform/script/PresentedViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Device.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

namespace AssociatedKeys {
// Only the address of this text is the key; its content plays no part in the lookup.
const std::string& accessabilityIdentifier() {
    // A function-local static, so every call yields the same object and therefore the same key.
    static const std::string key = "nsh_AccesabilityIdentifier";
    return key;
}
} // namespace AssociatedKeys

std::shared_ptr<ui::AlertAction> makeAction(const std::string& title, ui::AlertActionStyle style,
                                            ui::AlertAction::Handler handler, const std::string& identifier) {
    auto action = ui::AlertAction::create(title, style, std::move(handler));
    // Stored at creation, because the view the identifier must reach exists only after the sheet
    // is presented.
    setAccessibilityIdentifier(*action, identifier);
    return action;
}

} // namespace

void setAccessibilityIdentifier(ui::AlertAction& action, const std::string& accessabilityIdentifier) {
    action.setAssociatedObject(&AssociatedKeys::accessabilityIdentifier(), ui::Value(accessabilityIdentifier),
                               ui::AssociationPolicy::retain);
}

std::optional<std::string> getAcAccessibilityIdentifier(const ui::AlertAction& action) {
    auto value = action.associatedObject(&AssociatedKeys::accessabilityIdentifier());
    // Only a plain text value counts. An associated object, or JSON of any other kind, gives
    // nullopt.
    if (value.object || !value.json.is_string())
        return std::nullopt;
    return value.json.get<std::string>();
}

void applyAccessibilityIdentifiers(ui::AlertController& alert) {
    for (const auto& action : alert.actions()) {
        // The view showing the action is read through the key "__representer"; an action without
        // one is skipped.
        auto view = action->valueForKey("__representer").as<ui::View>();
        if (!view)
            continue;
        view->setAccessibilityIdentifier(getAcAccessibilityIdentifier(*action));
    }
}

OrviMenu::~OrviMenu() {
    // Emptying every slot drops the handlers that hold the sheets, breaking the rings so that
    // sheets left referring only to each other can be freed.
    for (auto& build : m_builds)
        for (auto& link : build.links)
            link->reset();
}

void OrviMenu::releaseEarlierBuilds() {
    // A sheet counts as on screen only while it still exists and has a presenting controller.
    auto onScreen = [](const std::weak_ptr<ui::AlertController>& sheet) {
        auto shown = sheet.lock();
        return shown && shown->presentingViewController();
    };
    // Example: with build A closed and build B's main sheet showing, A's slots are emptied and A
    // is removed, while B stays and keeps working.
    std::erase_if(m_builds, [&](Build& build) {
        if (onScreen(build.alert) || onScreen(build.advancedAlert))
            return false;
        for (auto& link : build.links)
            link->reset();
        return true;
    });
}

std::function<void(const std::shared_ptr<ui::AlertAction>&)>
OrviMenu::retained(std::optional<AlertActionHandler> handler) {
    // The handler sits in a shared slot that both the returned closure and the current build's
    // links point to, so emptying the slot disables the closure. m_builds must not be empty here;
    // show pushes the build before any call.
    auto link = std::make_shared<std::optional<AlertActionHandler>>(std::move(handler));
    m_builds.back().links.push_back(link);
    return [link](const std::shared_ptr<ui::AlertAction>& action) {
        // Copied first: the handler may end the menu that holds it.
        auto handler = *link;
        // An emptied slot, or an empty function, makes the tap do nothing.
        if (handler && *handler)
            (*handler)(action);
    };
}

void OrviMenu::show(bool devMode) {
    auto bridge = AppRunner::instance()->getBridge();
    // Without a bridge, nothing is built or shown.
    if (!bridge)
        return;
    auto delegate = ui::Application::shared()->delegate();
    if (!delegate)
        fnd::fatalError("The application has no delegate");
    if (!delegate->respondsToWindow())
        return;
    auto window = delegate->window();

    // Phones get an action sheet; every other idiom gets the alert style.
    auto style = ui::Device::current()->userInterfaceIdiom() == ui::UserInterfaceIdiom::phone
                     ? ui::AlertControllerStyle::actionSheet
                     : ui::AlertControllerStyle::alert;
    auto alert = ui::AlertController::create("App menu", "", style);
    auto advancedAlert = ui::AlertController::create("Advance settings", "", style);

    // The new handlers hold the new sheets strongly. They are set before the dev actions are
    // added, so retained() copies these and not the previous build's.
    m_showAlertHandler = createShowAlertAction(alert);
    m_showAdvancedAlertHandler = createShowAlertAction(advancedAlert);
    // The previous build's sheets go with the handlers that held them.
    releaseEarlierBuilds();
    // Pushed only after the release pass, which would otherwise drop this not-yet-shown build at
    // once. It must still come before any retained() call, which appends to back().
    m_builds.push_back(Build{alert, advancedAlert, {}});

    // Developer actions are added first, so they appear above Refresh, Return To Homescreen and
    // Cancel.
    if (devMode)
        addDevModeActions(alert, advancedAlert);

    alert->addAction(makeAction(
        "Refresh", ui::AlertActionStyle::defaultStyle, [](const auto&) { AppRunner::instance()->reload(); },
        "reload_button"));
    alert->addAction(makeAction(
        "Return To Homescreen", ui::AlertActionStyle::defaultStyle,
        [bridge](const auto&) {
            if (auto errorScreen = bridge->errorScreen())
                errorScreen->dismiss();
            AppRunner::instance()->stop();
        },
        "close_button"));
    alert->addAction(makeAction("Cancel", ui::AlertActionStyle::cancel, nullptr, "cancel_button"));

    // With nothing presented but a window present, a blank root controller is installed so that
    // there is something to present from.
    if (!js::presentedViewController() && window)
        window->setRootViewController(ui::ViewController::create());
    // An alert already on screen blocks this one. The new build stays in m_builds until a later
    // show finds its sheets closed.
    if (std::dynamic_pointer_cast<ui::AlertController>(js::presentedViewController()))
        return;
    if (auto presenter = js::presentedViewController()) {
        std::weak_ptr<ui::AlertController> weakAlert = alert;
        // Captured weakly so the completion does not keep the sheet alive.
        presenter->present(alert, true, [weakAlert] {
            if (auto shown = weakAlert.lock())
                applyAccessibilityIdentifiers(*shown);
        });
    }
}

void OrviMenu::addDevModeActions(const std::shared_ptr<ui::AlertController>& alert,
                                 const std::shared_ptr<ui::AlertController>& advancedAlert) {
    // Both the title and the tap use this snapshot: built while debugging is off, the action reads
    // "Enable remote JS debugging" and turns it on.
    bool isDebuggingRemotely = AppRunner::instance()->isDebuggingRemotely();
    std::string remoteTitle =
        std::string(isDebuggingRemotely ? "Disable" : "Enable") + " remote JS debugging";

    addAdvancedSettingsActions(alert, advancedAlert);

    alert->addAction(makeAction("Advanced settings", ui::AlertActionStyle::defaultStyle,
                                retained(m_showAdvancedAlertHandler), "advanced_settings_button"));
    alert->addAction(makeAction(
        remoteTitle, ui::AlertActionStyle::defaultStyle,
        [isDebuggingRemotely](const auto&) { AppRunner::instance()->remoteDebugging(!isDebuggingRemotely); },
        "remote_debugging_button"));
    alert->addAction(makeAction(
        "Toggle Element Inspector", ui::AlertActionStyle::defaultStyle,
        [](const auto&) {
            // The stored preference is flipped first, then the runner is asked to toggle the
            // inspector.
            AppPreferences::setElementInspector(!AppPreferences::isElementInspectorEnabled());
            AppRunner::instance()->toggleElementInspector();
        },
        "toggle_inspector_button"));
}

void OrviMenu::addAdvancedSettingsActions(const std::shared_ptr<ui::AlertController>&,
                                          const std::shared_ptr<ui::AlertController>& advancedAlert) {
    auto clearData = makeAction(
        "Clear data", ui::AlertActionStyle::destructive,
        [](const auto&) {
            // Data is cleared before the reload, so the reloaded app starts without it.
            AppRunner::instance()->clearData();
            AppRunner::instance()->reload();
        },
        "clear_data_button");
    advancedAlert->addAction(clearData);
    clearData->setEnabled(AppRunner::instance()->getBridge() != nullptr);

    advancedAlert->addAction(
        makeAction("Back", ui::AlertActionStyle::cancel, retained(m_showAlertHandler), "cancel_button"));
}

OrviMenu::AlertActionHandler
OrviMenu::createShowAlertAction(const std::shared_ptr<ui::AlertController>& alert) {
    // The identifiers are copied on these presentations too, so the advanced sheet's items and the
    // main sheet shown again after "Back" can be found by them like the first sheet's.
    return [alert](const std::shared_ptr<ui::AlertAction>&) {
        // The presenter is looked up at tap time; if there is none, the tap does nothing.
        if (auto presenter = js::presentedViewController()) {
            std::weak_ptr<ui::AlertController> weakAlert = alert;
            presenter->present(alert, true, [weakAlert] {
                if (auto shown = weakAlert.lock())
                    applyAccessibilityIdentifiers(*shown);
            });
        }
    };
}
