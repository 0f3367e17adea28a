#pragma once

#include "BrovakNative/AppRunnerDelegate.h"
#include "BrovakNative/BrovakApp.h"
#include "platform/script/BridgeDelegate.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace js {
class Bridge;
}
namespace ui {
class GestureRecognizer;
class Window;
} // namespace ui

// The one host of the running app: starts it in the script host in a window of its own, reloads it,
// wipes its data, restarts it for remote debugging and tears it down again. Main thread, except
// getBridge(), which the native modules' queues read too.
class AppRunner : public js::BridgeDelegate, public std::enable_shared_from_this<AppRunner> {
public:
    // Made on first use, once, and kept for the life of the process.
    static const std::shared_ptr<AppRunner>& instance();

    // Told when the running app is closed; held strongly until stop() clears it.
    std::shared_ptr<AppRunnerDelegate> delegate;

    // The bridge's question: the recorded app's bundle address.
    std::optional<fnd::Url> bundleURL(js::Bridge& bridge) override;
    void start(const std::shared_ptr<BrovakApp>& app);
    void reload();
    void clearData();
    void clearCookies();
    void stop();
    const std::string& getDeploymentKey() const { return m_deploymentKey; }
    void remoteDebugging(bool enable);
    bool isDebuggingRemotely() const;
    void showAppMenu();
    void toggleElementInspector();
    void appMenuShowAction(ui::GestureRecognizer& recognizer);
    // Any thread: the current bridge, or the one before it while the main thread replaces it.
    std::shared_ptr<js::Bridge> getBridge() const { return m_bridge.load(); }

private:
    AppRunner();
    void attachThreeFingerGestures(const std::shared_ptr<ui::Window>& window);
    void appReloadAction(ui::GestureRecognizer& recognizer);

    std::atomic<std::shared_ptr<js::Bridge>> m_bridge;
    std::shared_ptr<ui::Window> m_rootWindow;
    std::shared_ptr<ui::Window> m_appWindow;
    std::shared_ptr<BrovakApp> m_brovakApp;
    std::string m_deploymentKey;
};
