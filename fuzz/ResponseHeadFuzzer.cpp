// The transport's reading of an HTTP response head, line by line as the connection hands it over: it
// never throws, a status is 0 or three digits, the fields keep no line break, and what it derives (the
// media type and the declared length) is well formed.
#include "fuzz/FuzzCheck.h"
#include "platform/foundation/HttpResponseHead.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    fnd::detail::HttpResponseHead head;
    bool ended = false;
    while (!all.empty() && !ended) {
        // A line as libcurl passes it: up to and including its line feed.
        const auto newline = all.find('\n');
        const auto line = all.substr(0, newline == std::string_view::npos ? all.size() : newline + 1);
        all.remove_prefix(line.size());
        const auto kind = head.take(line);
        const int status = head.status();
        FUZZ_CHECK(status == 0 || (status >= 100 && status <= 999), std::string(line));
        if (kind == fnd::detail::HttpResponseHead::Line::status)
            FUZZ_CHECK(head.fields().empty(), std::string(line));
        if (kind == fnd::detail::HttpResponseHead::Line::interim)
            FUZZ_CHECK(status >= 100 && status < 200, std::string(line));
        ended = kind == fnd::detail::HttpResponseHead::Line::end;
    }
    for (const auto& [name, value] : head.fields()) {
        FUZZ_CHECK(!name.empty(), value);
        FUZZ_CHECK(name.find_first_of("\r\n:") == std::string::npos, name);
        FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos, value);
    }
    fnd::UrlResponse response{fnd::Url::fileURLWithPath("/"), true, 0, {}, std::nullopt, -1};
    head.fill(response);
    FUZZ_CHECK(response.statusCode == head.status(), "status");
    FUZZ_CHECK(response.expectedContentLength >= -1, std::to_string(response.expectedContentLength));
    if (response.mimeType) {
        const auto& mime = *response.mimeType;
        FUZZ_CHECK(!mime.empty() && mime.find(';') == std::string::npos, mime);
        FUZZ_CHECK(mime.front() != ' ' && mime.back() != ' ', mime);
        for (const char c : mime)
            FUZZ_CHECK(!(c >= 'A' && c <= 'Z'), mime);
    }
    (void)head.isRedirect();
    return 0;
}
