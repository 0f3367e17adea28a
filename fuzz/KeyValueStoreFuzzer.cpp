// The key-value store's file as outside input (anything a crash, a disk or another program may have
// left in it): every method settles its promise exactly once, a damaged file reads as an empty store,
// and a write then reads back what was written, in a file that is a JSON object again.
#include "fuzz/FuzzCheck.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/ProblemReport.h"
#include "platform/script/KeyValueStore.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Records how one store call settled: settled counts calls of either callback, while resolved and
// value are set only by the resolver, so after a rejection value stays null.
struct Outcome {
    int settled = 0;
    bool resolved = false;
    nlohmann::json value;
};

// The lambda holds o by reference, so it must run while that Outcome still lives, which is inside
// settle.
js::PromiseResolve resolver(Outcome& o) {
    return [&o](nlohmann::json value) {
        ++o.settled;
        o.resolved = true;
        o.value = std::move(value);
    };
}

js::PromiseReject rejecter(Outcome& o) {
    return [&o](const std::string&, const std::string&, std::optional<fnd::Error>) { ++o.settled; };
}

// Runs one store call and aborts unless exactly one callback ran before the call returned; a
// resolve followed by a reject gives settled 2, and a call that settles later gives 0.
template <typename Call> Outcome settle(Call call) {
    Outcome o;
    call(resolver(o), rejecter(o));
    FUZZ_CHECK(o.settled == 1, "settled " + std::to_string(o.settled) + " times");
    return o;
}

// The replace handler turns invalid UTF-8 read from the file into replacement characters instead
// of throwing, so failure messages stay printable.
std::string text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One-time setup: a scratch home under the temp directory, so filePath lands inside it; a
    // failure here aborts the run.
    static const bool ready = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvi-fuzz-kv-XXXXXX").string();
        if (!::mkdtemp(pattern.data()) || !fnd::AppContainer::setHome(pattern))
            std::abort();
        fnd::setProblemHook(
            [](std::string_view, std::string_view) {}); // a damaged file is said; quietly here
        return true;
    }();
    (void)ready;
    const std::string path = js::KeyValueStore::filePath();
    std::error_code ec;
    // The folder may be missing on the first run; ec keeps an error from throwing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The input replaces the file wholesale before the store is made, so the store reads these
    // bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    js::KeyValueStore store;
    // Even a damaged file must resolve to an array of keys.
    auto keys = settle([&](auto res, auto rej) { store.getAllKeys(res, rej); });
    FUZZ_CHECK(keys.resolved && keys.value.is_array(), text(keys.value));
    for (const auto& key : keys.value) {
        FUZZ_CHECK(key.is_string(), text(key));
        auto item = settle([&](auto res, auto rej) { store.getItem(key.get<std::string>(), res, rej); });
        FUZZ_CHECK(item.resolved, key.get<std::string>());
    }
    // A four-byte UTF-8 character checks that non-ASCII text survives a write and a read.
    auto set = settle([&](auto res, auto rej) { store.setItem("fuzz", "value \xF0\x9F\x93\x81", res, rej); });
    FUZZ_CHECK(set.resolved, "setItem on a writable store");
    auto got = settle([&](auto res, auto rej) { store.getItem("fuzz", res, rej); });
    FUZZ_CHECK(got.resolved && got.value == "value \xF0\x9F\x93\x81", text(got.value));

    std::ifstream in(path, std::ios::binary);
    // With exceptions off, bad JSON yields a discarded value instead of throwing.
    auto parsed = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    FUZZ_CHECK(!parsed.is_discarded() && parsed.is_object(), "the store's file after a write");

    auto removed = settle([&](auto res, auto rej) { store.removeItem("fuzz", res, rej); });
    FUZZ_CHECK(removed.resolved, "removeItem");
    auto gone = settle([&](auto res, auto rej) { store.getItem("fuzz", res, rej); });
    // A removed key resolves with null rather than rejecting.
    FUZZ_CHECK(gone.resolved && gone.value.is_null(), text(gone.value));
    auto cleared = settle([&](auto res, auto rej) { store.clear(res, rej); });
    FUZZ_CHECK(cleared.resolved, "clear");
    auto none = settle([&](auto res, auto rej) { store.getAllKeys(res, rej); });
    FUZZ_CHECK(none.resolved && none.value == nlohmann::json::array(), text(none.value));
    return 0;
}
