// Address building from an app's address as typed or scanned: every builder answers with an address,
// and that address parses again to itself; the validity check never throws.
#include "BrovakNative/AppUrl.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

namespace {
void checkReparses(const std::optional<fnd::Url>& built, std::string_view input, const char* builder) {
    FUZZ_CHECK(built.has_value(), std::string(builder) + " gave no address for: " + std::string(input));
    auto again = fnd::Url::fromString(built->absoluteString());
    FUZZ_CHECK(again.has_value(), std::string(builder) + " built " + built->absoluteString());
    FUZZ_CHECK(*again == *built, built->absoluteString());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    // Two bytes choose the packager port (0 stands for none stored), one the flags.
    const int port = (data[0] << 8 | data[1]) - 1;
    const bool remote = data[2] & 1, devMode = data[2] & 2;
    std::string_view url(reinterpret_cast<const char*>(data + 3), size - 3);

    checkReparses(AppUrl::forBundle(url, port, remote, devMode), url, "forBundle");
    checkReparses(AppUrl::forRuntime(url), url, "forRuntime");
    checkReparses(AppUrl::forValidation(url), url, "forValidation");
    if (AppUrl::isValid(url)) {
        // What is accepted is probed: its probe address must be the app's own host.
        auto probe = AppUrl::forValidation(url);
        FUZZ_CHECK(probe && probe->path() == "/components.json", std::string(url));
    }
    return 0;
}
