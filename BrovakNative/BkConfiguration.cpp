/*
 * Hands the stored run configuration to the scripts as constants, filling in defaults for values
 * the started app left empty; with no runtime URL it shows an error screen and exports nothing.
 * The values live in one function-local struct that every accessor reads and writes.
 */
#include "BrovakNative/BkConfiguration.h"

#include "BrovakNative/AppRunner.h"
#include "platform/script/Bridge.h"

nlohmann::json BkConfiguration::exportedConstants() {
    auto url = runtimeUrl();
    if (!url) {
        // No app was started. The host's bridge, or else the one asking, tells the developer.
        auto target = AppRunner::instance()->getBridge();
        if (!target)
            target = bridge();
        if (target) {
            if (auto errorScreen = target->errorScreen())
                errorScreen->showErrorMessage(
                    std::string("Runtime URL not specified"),
                    std::string("Without the runtime URL, the app cannot retrieve any "
                                "data.\n\nPlease redeploy the app."));
        }
        // An empty object: the scripts get no key at all, not even RUNTIME_URL.
        return nlohmann::json::object();
    }
    // Example: an app started with id "shop" exports DATABASE_NAME "shop" and FILES_DIRECTORY_NAME
    // "files/shop"; without an id they are "default" and "files/default".
    return {
        {"RUNTIME_URL", url->absoluteString()},
        {"DATABASE_NAME", databaseName().value_or(std::string(defaultDatabaseName))},
        {"FILES_DIRECTORY_NAME", filesDirectoryName().value_or(std::string(defaultFilesDirectoryName))},
        {"WARNINGS_FILTER_LEVEL", std::string(rawValue(warningsFilter().value_or(WarningsFilter::all)))},
        {"BUNDLE_UPDATER_KEY", AppRunner::instance()->getDeploymentKey()},
    };
}

BkConfiguration::RunConfiguration& BkConfiguration::values() {
    // A function-local static, built once on first use and shared by every getter and setter.
    static RunConfiguration configuration;
    return configuration;
}

std::optional<fnd::Url> BkConfiguration::runtimeUrl() {
    return values().runtimeUrl;
}
void BkConfiguration::setRuntimeUrl(std::optional<fnd::Url> url) {
    values().runtimeUrl = std::move(url);
}
std::optional<std::string> BkConfiguration::databaseName() {
    return values().databaseName;
}
void BkConfiguration::setDatabaseName(std::optional<std::string> name) {
    values().databaseName = std::move(name);
}
std::optional<std::string> BkConfiguration::filesDirectoryName() {
    return values().filesDirectoryName;
}
void BkConfiguration::setFilesDirectoryName(std::optional<std::string> name) {
    values().filesDirectoryName = std::move(name);
}
std::optional<WarningsFilter> BkConfiguration::warningsFilter() {
    return values().warningsFilter;
}
void BkConfiguration::setWarningsFilter(std::optional<WarningsFilter> filter) {
    values().warningsFilter = filter;
}
