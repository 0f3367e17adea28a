#pragma once

#include "platform/foundation/Url.h"
#include "platform/foundation/UrlComponents.h"

#include <optional>
#include <string>
#include <string_view>

// Turns an app's address, as typed, scanned or listed, into its bundle, runtime and probe addresses.
// Class-level only; every operation is a pure function and may be called from any thread.
class AppUrl {
public:
    AppUrl() = delete;

    static constexpr int defaultRemoteDebuggingPackagerPort = 8083;

    static std::optional<fnd::Url> forBundle(std::string_view url, int remoteDebuggingPackagerPort,
                                             bool isDebuggingRemotely, bool isDevModeEnabled);
    static std::optional<fnd::Url> forRuntime(std::string_view url);
    static std::optional<fnd::Url> forValidation(std::string_view url);
    static bool isValid(std::string_view url);

private:
    static constexpr std::string_view bundlePath = "/index.bundle";
    static constexpr std::string_view proxiedBundlePath = "/n/index.bundle";
    static constexpr std::string_view queryStringForDevMode = "platform=ios&dev=true&minify=false";
    static constexpr std::string_view queryString = "platform=ios&dev=false&minify=true";
    static constexpr std::string_view defaultUrl = "http://localhost:8080";

    static std::string removeTrailingSlash(std::string_view url);
    static std::string ensureProtocol(std::string_view url);
    static fnd::UrlComponents createUrlComponents(std::string_view url);
};
