// The storyboard reader on any document: it answers a storyboard or null with a reason, and never
// throws. A storyboard it accepts answers its identifiers.
#include "fuzz/FuzzCheck.h"
#include "platform/ui/Storyboard.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded())
        return 0;
    std::string error;
    auto storyboard = ui::Storyboard::fromJson("Fuzz", document, &error);
    if (!storyboard) {
        FUZZ_CHECK(!error.empty(), "refused without a reason");
        return 0;
    }
    FUZZ_CHECK(error.empty(), error);
    (void)storyboard->identifiers();
    return 0;
}
