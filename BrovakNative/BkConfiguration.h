#pragma once

#include "BrovakNative/WarningsFilter.h"
#include "platform/foundation/Url.h"
#include "platform/script/NativeModule.h"

#include <optional>
#include <string>
#include <string_view>

// The run configuration of the app the host runs, as class-level values: written by the host when
// an app starts (before its script bridge exists), read on the main queue when the configuration
// module hands it to the scripts. Nothing clears it; the last started app's values stay.
// As a module, it hands the configuration to the scripts as constants and exports no method.
class BkConfiguration : public js::NativeModule {
public:
    static bool needsMainQueueSetup() { return true; }
    // Main thread (the module asks for main-queue setup).
    nlohmann::json exportedConstants() override;

    static constexpr std::string_view defaultDatabaseName = "default";
    static constexpr std::string_view defaultFilesDirectoryName = "files/default";

    static std::optional<fnd::Url> runtimeUrl();
    static void setRuntimeUrl(std::optional<fnd::Url> url);
    static std::optional<std::string> databaseName();
    static void setDatabaseName(std::optional<std::string> name);
    static std::optional<std::string> filesDirectoryName();
    static void setFilesDirectoryName(std::optional<std::string> name);
    static std::optional<WarningsFilter> warningsFilter();
    static void setWarningsFilter(std::optional<WarningsFilter> filter);

private:
    struct RunConfiguration {
        std::optional<fnd::Url> runtimeUrl;
        std::optional<std::string> databaseName;
        std::optional<std::string> filesDirectoryName;
        std::optional<WarningsFilter> warningsFilter;
    };
    static RunConfiguration& values();
};
