// The property-list reader on any bytes, and the user defaults opened on such a file: a damaged file
// reads as absent (an empty store), never ends the program; what reads has an XML form that reads again.
#include "fuzz/FuzzCheck.h"
#include "platform/foundation/ProblemReport.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::string text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const std::string& storePath() {
    static const std::string path = [] {
        // In memory where there is such a file system: every write of the store is synced to disk.
        std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/orvi-fuzz-plist-XXXXXX"
                                                             : "/tmp/orvi-fuzz-plist-XXXXXX";
        if (!::mkdtemp(folder.data()))
            std::abort();
        // The damage reports would drown the fuzzer's own output.
        fnd::setProblemHook([](std::string_view, std::string_view) {});
        return folder + "/store.plist";
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string reason;
    auto value = fnd::PropertyList::parse(bytes, &reason);
    if (!value) {
        FUZZ_CHECK(!reason.empty(), "refused without a reason");
    } else if (auto xml = fnd::PropertyList::toXml(*value)) {
        FUZZ_CHECK(fnd::PropertyList::parse(*xml).has_value(), *xml);
    }

    std::ofstream(storePath(), std::ios::binary | std::ios::trunc) << bytes << std::flush;
    auto defaults = fnd::UserDefaults::open(storePath());
    auto all = defaults->dictionaryRepresentation();
    FUZZ_CHECK(all.is_object(), text(all));
    // Compared as text: a real that is not a number differs from itself.
    FUZZ_CHECK(value && value->is_object() ? text(all) == text(*value) : all.empty(), text(all));
    for (const auto& [key, item] : all.items()) {
        (void)defaults->string(key), (void)defaults->boolean(key), (void)defaults->integer(key);
        (void)defaults->doubleValue(key), (void)defaults->data(key);
    }
    FUZZ_CHECK(defaults->set("ApplicationUrl", "http://127.0.0.1:8080"), "a write over the file failed");
    FUZZ_CHECK(fnd::UserDefaults::open(storePath())->string("ApplicationUrl") == "http://127.0.0.1:8080",
               "the write did not read back");
    return 0;
}
