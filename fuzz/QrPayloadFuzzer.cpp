// The open-an-app screen's reading of a scanned code's text: it never throws, and an address it finds is
// the text member "url" of a JSON object, whatever else the object holds.
#include "Orvitane/OpenApp/LaunchAppViewController.h"
#include "fuzz/FuzzCheck.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto url = LaunchAppViewController::urlFromQrPayload(text);
    const auto json = nlohmann::json::parse(text, nullptr, false);
    const bool accepted =
        !json.is_discarded() && json.is_object() && json.contains("url") && json["url"].is_string();
    FUZZ_CHECK(url.has_value() == accepted, text);
    if (url) {
        FUZZ_CHECK(*url == json["url"].get<std::string>(), text);
        // The same address in an object of its own is read back unchanged.
        const auto again = LaunchAppViewController::urlFromQrPayload(nlohmann::json{{"url", *url}}.dump());
        FUZZ_CHECK(again && *again == *url, *url);
    }
    return 0;
}
