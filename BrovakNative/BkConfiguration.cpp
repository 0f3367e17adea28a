#include "BrovakNative/BkConfiguration.h"

BkConfiguration::RunConfiguration& BkConfiguration::values() {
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
