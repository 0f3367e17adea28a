/*
 * Reports an uncaught script exception. It logs the message at once on the calling queue, then on
 * the main queue shows it on the bridge's error screen. Failing that, it shows an alert over the
 * delegate window's root controller whose only action terminates the app.
 */
#include "BrovakNative/ErrorHandler/NativeErrorHandler.h"

#include "BrovakNative/AppRunner.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/ConsoleLog.h"
#include "platform/script/Bridge.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

void NativeErrorHandler::handle(const std::string& message, const nlohmann::json& stackTrace) {
    // Written here, before the main queue shows the report, so the line never trails the screen.
    oslog::consoleLog("Received JS exception: %@", message);
    // Message and stack trace are captured by value because the block runs after this call has
    // returned.
    fnd::DispatchQueue::main()->async([message, stackTrace] {
        auto bridge = AppRunner::instance()->getBridge();
        auto errorScreen = bridge ? bridge->errorScreen() : nullptr;
        if (errorScreen) {
            errorScreen->showErrorMessage(message, stackTrace);
            return;
        }
        auto alert = ui::AlertController::create("Error", message, ui::AlertControllerStyle::alert);
        alert->addAction(
            ui::AlertAction::create("Close App", ui::AlertActionStyle::defaultStyle, [](const auto&) {
                // Termination is queued again, so it runs after the action handler has returned
                // rather than inside it.
                fnd::DispatchQueue::main()->async([] { ui::Application::shared()->terminate(0); });
            }));
        auto delegate = ui::Application::shared()->delegate();
        // With no delegate, window or root controller, the alert is made but never shown, and the
        // report reaches only the console log.
        if (!delegate || !delegate->respondsToWindow())
            return;
        auto window = delegate->window();
        if (!window || !window->rootViewController())
            return;
        window->rootViewController()->present(alert, true);
    });
}
