/*
 * Declares the fixed description of one app to run: its bundle and runtime addresses, warnings
 * filter, optional id, gesture and launch-wipe flags, loading storyboard and its own menu, all
 * const and read through accessors.
 */
#pragma once

#include "BrovakNative/AppMenuProtocol.h"
#include "BrovakNative/WarningsFilter.h"
#include "platform/foundation/Url.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Storyboard;
}

// One app to run, fixed when made and shared by reference between the screen that built it and the
// host. Each description owns a developer menu of its own.
class BrovakApp {
public:
    // With only the three required arguments the app has no id, no gestures, no launch wipe and no
    // loading storyboard.
    static std::shared_ptr<BrovakApp>
    create(fnd::Url bundleUrl, fnd::Url runtimeUrl, WarningsFilter warningsFilter,
           std::optional<std::string> id = std::nullopt, bool enableGestures = false,
           bool clearDataAtLaunch = false, std::shared_ptr<ui::Storyboard> reactLoadingStoryboard = nullptr);

    const fnd::Url& bundleUrl() const { return m_bundleUrl; }
    const fnd::Url& runtimeUrl() const { return m_runtimeUrl; }
    WarningsFilter warningsFilter() const { return m_warningsFilter; }
    // AppRunner::start names the database and files directory after this id; without it the
    // defaults apply.
    const std::optional<std::string>& id() const { return m_id; }
    bool enableGestures() const { return m_enableGestures; }
    bool clearDataAtLaunch() const { return m_clearDataAtLaunch; }
    // The reference is good only while this app lives, as the menu is owned here.
    AppMenuProtocol& appMenu() const { return *m_appMenu; }
    const std::shared_ptr<ui::Storyboard>& reactLoadingStoryboard() const { return m_reactLoadingStoryboard; }

private:
    BrovakApp(fnd::Url bundleUrl, fnd::Url runtimeUrl, WarningsFilter warningsFilter,
              std::optional<std::string> id, bool enableGestures, bool clearDataAtLaunch,
              std::shared_ptr<ui::Storyboard> reactLoadingStoryboard);

    const fnd::Url m_bundleUrl;
    const fnd::Url m_runtimeUrl;
    const WarningsFilter m_warningsFilter;
    const std::optional<std::string> m_id;
    const bool m_enableGestures;
    const bool m_clearDataAtLaunch;
    const std::unique_ptr<AppMenuProtocol> m_appMenu;
    const std::shared_ptr<ui::Storyboard> m_reactLoadingStoryboard;
};
