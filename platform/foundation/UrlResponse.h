#pragma once

#include "platform/foundation/Url.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fnd {

// The head of a response: for HTTP(S) the status and header fields of the final response after
// redirects; a file URL's response is not an HTTP response.
struct UrlResponse {
    Url url;
    bool isHttp = true;
    int statusCode = 0; // 0 when not HTTP
    // Header fields in the order received; names as the server spelled them.
    std::vector<std::pair<std::string, std::string>> headerFields;
    std::optional<std::string> mimeType;
    std::int64_t expectedContentLength = -1; // -1 when unknown

    // Case-insensitive lookup of a header field; the first one when repeated.
    std::optional<std::string> value(const std::string& forHTTPHeaderField) const {
        auto lower = [](std::string s) {
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
            return s;
        };
        const auto wanted = lower(forHTTPHeaderField);
        for (const auto& [name, value] : headerFields) {
            if (lower(name) == wanted)
                return value;
        }
        return std::nullopt;
    }
};

} // namespace fnd
