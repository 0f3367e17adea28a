#pragma once

#include <string>

namespace fnd {

// A platform error as the platform's callers see it: a domain, a code and a description.
struct Error {
    std::string domain;
    long code = 0;
    std::string localizedDescription;
};

// Domains and codes the loaders and the file manager report.
namespace ErrorDomain {
inline constexpr const char* url = "NSURLErrorDomain";
inline constexpr const char* cocoa = "NSCocoaErrorDomain";
inline constexpr const char* posix = "NSPOSIXErrorDomain";
} // namespace ErrorDomain

namespace UrlErrorCode {
inline constexpr long cancelled = -999;
inline constexpr long badUrl = -1000;
inline constexpr long timedOut = -1001;
inline constexpr long unsupportedUrl = -1002;
inline constexpr long cannotFindHost = -1003;
inline constexpr long cannotConnectToHost = -1004;
inline constexpr long networkConnectionLost = -1005;
inline constexpr long tooManyRedirects = -1007;
inline constexpr long badServerResponse = -1011;
inline constexpr long dataLengthExceedsMaximum = -1103;
inline constexpr long unknown = -1;
} // namespace UrlErrorCode

} // namespace fnd
