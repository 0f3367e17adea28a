// The URL parser and URL components: whatever parses keeps its text, its parts assemble again into an
// address that parses, and resolving against a base never crashes.
#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlComponents.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    // An optional second address after a line break, resolved against the first.
    const auto split = all.find('\n');
    std::string_view text = all.substr(0, split);

    if (auto url = fnd::Url::fromString(text)) {
        FUZZ_CHECK(url->absoluteString() == text, std::string(text));
        auto again = fnd::Url::fromString(url->absoluteString());
        FUZZ_CHECK(again && *again == *url, url->absoluteString());
        (void)url->host(), (void)url->port(), (void)url->user(), (void)url->password(), (void)url->path();
        (void)url->query(), (void)url->fragment(), (void)url->lastPathComponent(), (void)url->pathExtension();
        (void)url->deletingLastPathComponent();
        auto appended = url->appendingPathComponent("x y");
        FUZZ_CHECK(fnd::Url::fromString(appended.absoluteString()), appended.absoluteString());

        auto components = fnd::UrlComponents::fromUrl(*url);
        if (auto rebuilt = components.string()) {
            auto parsed = fnd::Url::fromString(*rebuilt);
            FUZZ_CHECK(parsed.has_value(), *rebuilt);
        }
        if (split != std::string_view::npos) {
            if (auto resolved = fnd::Url::fromString(all.substr(split + 1), *url))
                FUZZ_CHECK(fnd::Url::fromString(resolved->absoluteString()), resolved->absoluteString());
        }
    }

    if (auto components = fnd::UrlComponents::fromString(text)) {
        // Decoded parts set back as they were read give an address that parses again.
        auto copy = *components;
        copy.setHost(components->host());
        copy.setPath(components->path());
        copy.setQueryItems(components->queryItems().empty() ? std::nullopt
                                                            : std::optional(components->queryItems()));
        copy.setFragment(components->fragment());
        if (auto rebuilt = copy.string())
            FUZZ_CHECK(fnd::Url::fromString(*rebuilt), *rebuilt);
        if (auto url = components->url())
            FUZZ_CHECK(fnd::Url::fromString(url->absoluteString()), url->absoluteString());
    }
    return 0;
}
