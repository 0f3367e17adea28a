#pragma once

#include "platform/foundation/Url.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fnd {

// One HTTP request to load: a GET of `url` unless told otherwise.
struct UrlRequest {
    explicit UrlRequest(Url url) : url(std::move(url)) {}
    UrlRequest(Url url, double timeoutInterval) : url(std::move(url)), timeoutInterval(timeoutInterval) {}

    Url url;
    // Seconds without a byte before the request fails; absent takes the session's request time-out.
    std::optional<double> timeoutInterval;
    std::string httpMethod = "GET";
    std::map<std::string, std::string> allHTTPHeaderFields;
    std::optional<std::vector<std::uint8_t>> httpBody;
    // The most body bytes, counted after decompression, that the caller takes: more fails the task with
    // dataLengthExceedsMaximum and nothing more is read. Absent: no limit.
    std::optional<std::uint64_t> maximumBodyLength;
};

} // namespace fnd
