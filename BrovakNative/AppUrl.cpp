#include "BrovakNative/AppUrl.h"

#include "platform/foundation/StringTrimming.h"

std::string AppUrl::removeTrailingSlash(std::string_view url) {
    auto trimmed = fnd::trimmingWhitespaces(url);
    // One slash only: "host//" keeps "host/".
    if (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    return trimmed;
}

std::string AppUrl::ensureProtocol(std::string_view url) {
    if (url.starts_with("http://") || url.starts_with("https://"))
        return std::string(url);
    return "http://" + std::string(url);
}

fnd::UrlComponents AppUrl::createUrlComponents(std::string_view url) {
    if (auto components = fnd::UrlComponents::fromString(ensureProtocol(removeTrailingSlash(url))))
        return *components;
    return *fnd::UrlComponents::fromString(defaultUrl);
}

std::optional<fnd::Url> AppUrl::forBundle(std::string_view url, int remoteDebuggingPackagerPort,
                                          bool isDebuggingRemotely, bool isDevModeEnabled) {
    auto components = createUrlComponents(url);
    if (isDebuggingRemotely) {
        // 0 means "none stored"; a port no socket can have falls back the same way.
        bool usable = remoteDebuggingPackagerPort > 0 && remoteDebuggingPackagerPort <= 65535;
        components.setPort(usable ? remoteDebuggingPackagerPort : defaultRemoteDebuggingPackagerPort);
        // Appended to any typed path, so "host/app" gives /app/index.bundle; any typed query is
        // replaced below.
        components.setPercentEncodedPath(components.percentEncodedPath() + std::string(bundlePath));
    } else {
        components.setPercentEncodedPath(components.percentEncodedPath() + std::string(proxiedBundlePath));
    }
    components.setPercentEncodedQuery(std::string(isDevModeEnabled ? queryStringForDevMode : queryString));
    return components.url();
}

std::optional<fnd::Url> AppUrl::forRuntime(std::string_view url) {
    auto components = createUrlComponents(url);
    components.setPercentEncodedPath("/");
    return components.url();
}

std::optional<fnd::Url> AppUrl::forValidation(std::string_view url) {
    auto components = createUrlComponents(url);
    components.setPercentEncodedPath("/components.json");
    return components.url();
}

bool AppUrl::isValid(std::string_view url) {
    // Accepts only a bare host with an optional port: "localhost:8080/" passes, while
    // "localhost/app" and "localhost?x=1" fail.
    if (fnd::trimmingWhitespaces(url).empty())
        return false;
    auto components = fnd::UrlComponents::fromString(ensureProtocol(removeTrailingSlash(url)));
    if (!components)
        return false;
    if (!components->queryItems().empty())
        return false;
    return components->percentEncodedPath().empty();
}
