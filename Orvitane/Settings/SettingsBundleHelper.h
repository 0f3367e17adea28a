#pragma once

// Keys of the launcher's own settings in the user defaults. Never instantiated.
class SettingsBundleHelper {
public:
    SettingsBundleHelper() = delete;

    // True (or absent) while the tutorial is still to be shown at start; the tutorial writes false.
    static constexpr const char* ShowTutorialOnLaunch = "SHOW_TUTORIAL_ON_LAUNCH";
};
