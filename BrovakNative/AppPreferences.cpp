/*
 * Reads and writes each developer setting directly in the standard user defaults, one fixed key
 * per setting, with no state of its own. An absent app URL reads as an empty string, and the
 * packager port is checked before it is handed out.
 */
#include "BrovakNative/AppPreferences.h"

#include "BrovakNative/AppUrl.h"
#include "platform/foundation/StringTrimming.h"
#include "platform/foundation/UserDefaults.h"

#include <limits>

namespace {
fnd::UserDefaults& defaults() {
    return *fnd::UserDefaults::standard();
}
} // namespace

std::string AppPreferences::getAppUrl() {
    return defaults().string(appUrlKey).value_or("");
}

void AppPreferences::setAppUrl(std::string_view url) {
    defaults().set(appUrlKey, fnd::trimmingWhitespaces(url));
}

bool AppPreferences::devModeEnabled() {
    return defaults().boolean(devModeEnabledKey);
}

void AppPreferences::devMode(bool enable) {
    defaults().set(devModeEnabledKey, enable);
}

bool AppPreferences::remoteDebuggingEnabled() {
    return defaults().boolean(remoteDebuggingEnabledKey);
}

void AppPreferences::remoteDebugging(bool enable) {
    defaults().set(remoteDebuggingEnabledKey, enable);
}

int AppPreferences::getRemoteDebuggingPackagerPort() {
    auto port = defaults().integer(remoteDebuggingPackagerPortKey);
    if (port == 0)
        return AppUrl::defaultRemoteDebuggingPackagerPort;
    // A value stored from outside that no int holds cannot be a port either.
    if (port < std::numeric_limits<int>::min() || port > std::numeric_limits<int>::max())
        return AppUrl::defaultRemoteDebuggingPackagerPort;
    // A stored value inside the int range that is not a port, such as 70000 or -1, is returned as
    // it is; AppUrl::forBundle then falls back to the default port for it.
    return static_cast<int>(port);
}

bool AppPreferences::isElementInspectorEnabled() {
    return defaults().boolean(elementInspectorDebugKey);
}

void AppPreferences::setElementInspector(bool enable) {
    defaults().set(elementInspectorDebugKey, enable);
}

std::optional<std::string> AppPreferences::unsavedReason() {
    return defaults().unsavedReason();
}
