#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fnd {

// One stored cookie.
struct HttpCookie {
    std::string name;
    std::string value;
    std::string domain; // a leading "." matches the domain's subdomains too
    std::string path = "/";
    bool isSecure = false;
    bool isHTTPOnly = false;
    // Seconds since 1970; absent for a session cookie.
    std::optional<std::int64_t> expiresDate;

    bool operator==(const HttpCookie&) const = default;
};

} // namespace fnd
