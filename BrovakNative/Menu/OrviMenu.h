#pragma once

#include "BrovakNative/AppMenuProtocol.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class AlertAction;
class AlertController;
} // namespace ui

// The developer menu of a running app: a sheet "App menu" with Refresh, Return To Homescreen and
// Cancel, and in developer mode the advanced settings, the remote-debugging switch and the element
// inspector toggle first. Main thread.
class OrviMenu : public AppMenuProtocol {
public:
    using AlertActionHandler = std::function<void(const std::shared_ptr<ui::AlertAction>&)>;

    static std::unique_ptr<OrviMenu> create() { return std::unique_ptr<OrviMenu>(new OrviMenu); }
    ~OrviMenu() override;

    void show(bool devMode = false) override;

    // Present the main and the advanced sheet of the most recent build; absent until the first build.
    const std::optional<AlertActionHandler>& showAlertHandler() const { return m_showAlertHandler; }
    void setShowAlertHandler(std::optional<AlertActionHandler> handler) {
        m_showAlertHandler = std::move(handler);
    }
    const std::optional<AlertActionHandler>& showAdvancedAlertHandler() const {
        return m_showAdvancedAlertHandler;
    }
    void setShowAdvancedAlertHandler(std::optional<AlertActionHandler> handler) {
        m_showAdvancedAlertHandler = std::move(handler);
    }

private:
    OrviMenu() = default;
    void addDevModeActions(const std::shared_ptr<ui::AlertController>& alert,
                           const std::shared_ptr<ui::AlertController>& advancedAlert);
    void addAdvancedSettingsActions(const std::shared_ptr<ui::AlertController>& alert,
                                    const std::shared_ptr<ui::AlertController>& advancedAlert);
    AlertActionHandler createShowAlertAction(const std::shared_ptr<ui::AlertController>& alert);
    // An action handler that runs `handler`. The two sheets of a build refer to each other through such
    // handlers ("Advanced settings" and "Back"); the menu keeps them so that it can break those rings.
    std::function<void(const std::shared_ptr<ui::AlertAction>&)>
    retained(std::optional<AlertActionHandler> handler);
    // Breaks the rings of earlier builds, so that their sheets go; a build with a sheet still on screen
    // keeps working until a later build finds it closed.
    void releaseEarlierBuilds();

    struct Build {
        std::weak_ptr<ui::AlertController> alert;
        std::weak_ptr<ui::AlertController> advancedAlert;
        std::vector<std::shared_ptr<std::optional<AlertActionHandler>>> links;
    };

    std::optional<AlertActionHandler> m_showAlertHandler;
    std::optional<AlertActionHandler> m_showAdvancedAlertHandler;
    std::vector<Build> m_builds;
};

// The accessibility identifier of an alert action, attached to the action as an associated object.
void setAccessibilityIdentifier(ui::AlertAction& action, const std::string& accessabilityIdentifier);
std::optional<std::string> getAcAccessibilityIdentifier(const ui::AlertAction& action);
// Copies each action's identifier onto the view that shows it, once the alert is on screen.
void applyAccessibilityIdentifiers(ui::AlertController& alert);
