/*
 * Hosts one app at a time. start records the app, optionally wipes data, publishes its run
 * configuration to BkConfiguration and creates the bridge, then shows a window of its own with the
 * loading screen and the script root view on top, while the launcher's window is hidden. stop
 * undoes this and tells the delegate; remoteDebugging stops and starts a rebuilt app. The bridge
 * sits in an atomic shared pointer, so native module queues can read it while the main thread
 * replaces it.
 */
#include "BrovakNative/AppRunner.h"

#include "BrovakNative/AppPreferences.h"
#include "BrovakNative/AppUrl.h"
#include "BrovakNative/BkConfiguration.h"
#include "BrovakNative/BrovakFsModule/NativeFsModule.h"
#include "BrovakNative/BrovakReactWindow.h"
#include "BrovakNative/NativeReloadHandler/NativeReloadHandler.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/HttpCookieStorage.h"
#include "platform/script/Bridge.h"
#include "platform/script/KeyValueStore.h"
#include "platform/script/RootView.h"
#include "platform/services/KeyboardManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

// Held as a shared_ptr because shared_from_this and weak_from_this, used for the gesture targets,
// the error screen and the bridge delegate, need the runner to have an owner.
const std::shared_ptr<AppRunner>& AppRunner::instance() {
    // Never destroyed: its last app's menu may still hold a bridge, and the process's exit handlers are
    // no place to end a script engine (its thread may wait on what exit has already taken down). The
    // program stops the running app before it ends.
    static const auto* shared = new std::shared_ptr<AppRunner>(new AppRunner);
    return *shared;
}

AppRunner::AppRunner() {
    // The window that is key at the first call of instance() counts as the launcher's window,
    // hidden by start and shown again by stop.
    m_rootWindow = ui::Application::shared()->keyWindow();
    auto key = fnd::Bundle::main()->object("BundleUpdaterKey");
    if (key && key->is_string())
        m_deploymentKey = key->get<std::string>();
}

std::optional<fnd::Url> AppRunner::bundleURL(js::Bridge&) {
    if (!m_brovakApp)
        return std::nullopt;
    return m_brovakApp->bundleUrl();
}

void AppRunner::start(const std::shared_ptr<BrovakApp>& app) {
    // Recorded first, so bundleURL can answer as soon as the bridge made below asks for the
    // address.
    m_brovakApp = app;
    // The wipe runs before this app's configuration is set and always removes the default-named
    // locations, whatever the app's id.
    if (app->clearDataAtLaunch())
        clearData();

    // Set before the bridge exists, because BkConfiguration reads these values when its module
    // hands out the constants.
    BkConfiguration::setRuntimeUrl(app->runtimeUrl());
    BkConfiguration::setDatabaseName(app->id());
    BkConfiguration::setFilesDirectoryName(app->id() ? std::optional("files/" + *app->id()) : std::nullopt);
    BkConfiguration::setWarningsFilter(app->warningsFilter());

    m_appWindow = BrovakReactWindow::create(ui::Screen::main()->bounds());
    std::shared_ptr<ui::ViewController> loading;
    if (auto storyboard = app->reactLoadingStoryboard())
        loading = storyboard->instantiateInitialViewController();
    m_appWindow->setRootViewController(loading ? loading : ui::ViewController::create());
    m_appWindow->makeKeyAndVisible();
    m_appWindow->setUserInteractionEnabled(true);

    auto bridge = js::Bridge::create(weak_from_this(), nlohmann::json::object());
    m_bridge.store(bridge);
    // The error screen's window answers a shake and the three-finger gestures as the app's window does.
    bridge->errorScreen()->makeWindow = [weak = weak_from_this(), gestures = app->enableGestures()] {
        auto window = BrovakReactWindow::create(ui::Screen::main()->bounds());
        if (auto self = weak.lock(); self && gestures)
            self->attachThreeFingerGestures(window);
        return std::static_pointer_cast<ui::Window>(window);
    };

    if (auto settings = bridge->devSettings()) {
        settings->setIsShakeToShowDevMenuEnabled(false);
        settings->setIsDebuggingRemotely(isDebuggingRemotely());
    }

    auto rootView = js::RootView::create(bridge, "App", nlohmann::json());
    rootView->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);

    if (m_rootWindow)
        m_rootWindow->setHidden(true);

    auto loadingView = m_appWindow->rootViewController()->view();
    rootView->setFrame(loadingView->frame());
    loadingView->addSubview(rootView);

    if (app->enableGestures())
        attachThreeFingerGestures(m_appWindow);

    auto& keyboard = services::KeyboardManager::shared();
    keyboard.setEnable(true);
    keyboard.setEnableAutoToolbar(false);
}

void AppRunner::reload() {
    if (auto bridge = getBridge())
        bridge->reload();
}

// Removes files/default under the first Documents directory, the script key-value store, every
// cookie in the shared storage and LocalDatabase/default under the first Library directory; a
// location whose base directory is not found is skipped.
void AppRunner::clearData() {
    auto documents = fnd::searchPathForDirectories(fnd::SearchPathDirectory::documents,
                                                   fnd::SearchPathDomainMask::userDomain, true);
    auto library = fnd::searchPathForDirectories(fnd::SearchPathDirectory::library,
                                                 fnd::SearchPathDomainMask::userDomain, true);

    std::optional<std::string> filesPath;
    if (!documents.empty())
        filesPath = documents.front() + "/" + std::string(BkConfiguration::defaultFilesDirectoryName);
    NativeFsModule::deleteDirectory(filesPath);

    js::KeyValueStore::wipe();
    clearCookies();

    std::optional<std::string> databasePath;
    if (!library.empty())
        databasePath =
            library.front() + "/LocalDatabase/" + std::string(BkConfiguration::defaultDatabaseName);
    NativeFsModule::deleteFile(databasePath);
}

void AppRunner::clearCookies() {
    auto storage = fnd::HttpCookieStorage::sharedHTTPCookieStorage();
    for (const auto& cookie : storage->cookies())
        storage->deleteCookie(cookie);
}

void AppRunner::stop() {
    if (m_rootWindow) {
        m_rootWindow->setHidden(false);
        m_rootWindow->makeKeyAndVisible();
    }
    // The inspector is turned off through the bridge before it is invalidated, and the preference
    // is cleared so the next app starts without it.
    if (AppPreferences::isElementInspectorEnabled())
        toggleElementInspector();
    AppPreferences::setElementInspector(false);

    // The invalidated bridge stays in m_bridge until the end of stop, so getBridge on other queues
    // still returns it during teardown.
    if (auto bridge = getBridge())
        bridge->invalidate();

    services::KeyboardManager::shared().setEnable(false);

    if (m_appWindow) {
        m_appWindow->setRootViewController(nullptr);
        m_appWindow->setHidden(true);
        m_appWindow = nullptr;
    }
    // The local copy keeps the delegate alive through its callback; a delegate for the next app
    // has to be set after stop, which clears it.
    if (auto closed = delegate)
        closed->onAppClosed();
    delegate = nullptr;
    m_bridge.store(nullptr);
}

void AppRunner::remoteDebugging(bool enable) {
    AppPreferences::remoteDebugging(enable);
    auto appUrl = AppPreferences::getAppUrl();
    auto bundleUrl =
        AppUrl::forBundle(appUrl, AppPreferences::getRemoteDebuggingPackagerPort(), enable, true);
    auto runtimeUrl = AppUrl::forRuntime(appUrl);
    auto previous = m_brovakApp;

    stop();

    // Only the warnings filter carries over: the rebuilt app has no id, so it uses the default
    // names, and has gestures on, no launch wipe and no loading storyboard.
    auto filter = previous ? previous->warningsFilter() : WarningsFilter::all;
    start(BrovakApp::create(*bundleUrl, *runtimeUrl, filter, std::nullopt, true));

    // The menu whose item called us belongs to the previous app: keep it until that call has returned.
    fnd::DispatchQueue::main()->async([previous] {});
}

bool AppRunner::isDebuggingRemotely() const {
    return AppPreferences::devModeEnabled() && AppPreferences::remoteDebuggingEnabled();
}

void AppRunner::showAppMenu() {
    if (m_brovakApp)
        m_brovakApp->appMenu().show(AppPreferences::devModeEnabled());
}

void AppRunner::toggleElementInspector() {
    if (auto bridge = getBridge()) {
        if (auto settings = bridge->devSettings())
            settings->toggleElementInspector();
    }
}

void AppRunner::attachThreeFingerGestures(const std::shared_ptr<ui::Window>& window) {
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTouchesRequired(3);
    tap->addTarget(shared_from_this(), &AppRunner::appReloadAction);
    window->addGestureRecognizer(tap);

    auto press = ui::LongPressGestureRecognizer::create();
    press->setNumberOfTouchesRequired(3);
    press->addTarget(shared_from_this(), &AppRunner::appMenuShowAction);
    window->addGestureRecognizer(press);
}

void AppRunner::appReloadAction(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureRecognizerState::ended)
        return;
    auto bridge = getBridge();
    if (!bridge)
        return;
    // Reloads through the NativeReloadHandler module when the bridge has one, not through
    // bridge->reload().
    if (auto handler = bridge->moduleForClass<NativeReloadHandler>())
        handler->reloadClientWithState();
}

void AppRunner::appMenuShowAction(ui::GestureRecognizer& recognizer) {
    // The menu opens when the long press ends, not when it is first recognised.
    if (recognizer.state() == ui::GestureRecognizerState::ended)
        showAppMenu();
}
