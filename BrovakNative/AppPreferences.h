#pragma once

#include <optional>
#include <string>
#include <string_view>

// The developer's settings, kept in the application's user defaults. No cache: every read goes to
// the store and every write reaches it at once.
class AppPreferences {
public:
    AppPreferences() = delete;

    static std::string getAppUrl();
    // Stores the text trimmed of white space at both ends; nothing else is normalised here.
    static void setAppUrl(std::string_view url);
    static bool devModeEnabled();
    static void devMode(bool enable);
    static bool remoteDebuggingEnabled();
    static void remoteDebugging(bool enable);
    // Nothing in the program writes the port; none stored, or 0, reads as the default packager port.
    static int getRemoteDebuggingPackagerPort();
    static bool isElementInspectorEnabled();
    static void setElementInspector(bool enable);
    // Why the settings written last could not be kept on disk (they still read back in this run);
    // nothing when they were.
    static std::optional<std::string> unsavedReason();

private:
    static constexpr const char* appUrlKey = "ApplicationUrl";
    static constexpr const char* devModeEnabledKey = "DevModeEnabled";
    static constexpr const char* remoteDebuggingEnabledKey = "RemoteDebuggingEnabled";
    static constexpr const char* remoteDebuggingPackagerPortKey = "RemoteDebuggingPackagerPort";
    static constexpr const char* elementInspectorDebugKey = "showInspector";
};
