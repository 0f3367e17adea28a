/*
 * Builds BrovakApp values. create is the only way in, since the constructor is private, and the
 * constructor moves each argument into its const member and gives the app a new menu of its own.
 */
#include "BrovakNative/BrovakApp.h"

#include "BrovakNative/Menu/OrviMenu.h"

std::shared_ptr<BrovakApp> BrovakApp::create(fnd::Url bundleUrl, fnd::Url runtimeUrl,
                                             WarningsFilter warningsFilter, std::optional<std::string> id,
                                             bool enableGestures, bool clearDataAtLaunch,
                                             std::shared_ptr<ui::Storyboard> reactLoadingStoryboard) {
    // make_shared cannot reach the private constructor, so the object is made with new inside
    // create.
    return std::shared_ptr<BrovakApp>(new BrovakApp(std::move(bundleUrl), std::move(runtimeUrl),
                                                    warningsFilter, std::move(id), enableGestures,
                                                    clearDataAtLaunch, std::move(reactLoadingStoryboard)));
}

BrovakApp::BrovakApp(fnd::Url bundleUrl, fnd::Url runtimeUrl, WarningsFilter warningsFilter,
                     std::optional<std::string> id, bool enableGestures, bool clearDataAtLaunch,
                     std::shared_ptr<ui::Storyboard> reactLoadingStoryboard)
    : m_bundleUrl(std::move(bundleUrl)), m_runtimeUrl(std::move(runtimeUrl)),
      m_warningsFilter(warningsFilter), m_id(std::move(id)), m_enableGestures(enableGestures),
      m_clearDataAtLaunch(clearDataAtLaunch), m_appMenu(OrviMenu::create()),
      m_reactLoadingStoryboard(std::move(reactLoadingStoryboard)) {}
