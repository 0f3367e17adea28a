// What a native module receives from a script: any script value (the input is a script expression)
// converts to plain data or is refused, never crashes; plain data handed back to the script converts to
// the same data again; the declared-type casts of a method's arguments take any converted value. Then
// the value goes, in every argument position, through the bridge's argument checks into the methods of
// the file module and the key-value store, as a script's call would (in a scratch container): each
// call the checks let through settles its promise exactly once.
#include "BrovakNative/BrovakFsModule/NativeFsModule.h"
#include "BrovakNative/BrovakFsModule/NativeFsModuleBridge.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzScriptContext.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/ProblemReport.h"
#include "platform/script/ArgumentCheck.h"
#include "platform/script/BlobStore.h"
#include "platform/script/KeyValueStore.h"
#include "platform/script/MethodRecord.h"
#include "platform/script/ModuleRegistry.h"
#include "platform/script/ScriptValue.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
JSGlobalContextRef context() {
    return fuzzScriptContext(0.05);
}

std::string text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <typename T> void cast(js::MethodCall& call) {
    (void)js::detail::ArgumentCast<T>::get(call, 0);
}

// The file module over a blob store of its own instead of the running host's, so that a save reaches
// the store's descriptor handling and the module's path handling without a host.
class FuzzFsModule : public NativeFsModule {
public:
    FuzzFsModule() { m_blobs.store({'f', 'u', 'z', 'z'}); }
    using NativeFsModule::read;
    std::optional<std::vector<std::uint8_t>> read(const std::optional<nlohmann::json>& blob) override {
        if (auto bytes = m_blobs.resolve(blob))
            return bytes;
        // An unknown blob is refused; the path handling still gets its turn with a known one.
        return blob ? std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'x'}) : std::nullopt;
    }
    // Not kept: the fuzzer's store would only grow.
    std::optional<nlohmann::json> read(std::vector<std::uint8_t> data) override {
        return nlohmann::json{{"blobId", "read"}, {"offset", 0}, {"length", data.size()}};
    }

private:
    js::BlobStore m_blobs;
};

struct Target {
    std::shared_ptr<const js::ModuleInfo> info;
    std::shared_ptr<js::NativeModule> instance;
};

const std::string& scratchHome() {
    static const std::string home = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvi-fuzz-args-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/home";
    }();
    return home;
}

const std::vector<Target>& targets() {
    static const std::vector<Target> all = [] {
        fnd::AppContainer::setHome(scratchHome());
        fnd::setProblemHook([](std::string_view, std::string_view) {});
        registerNativeFsModule();
        std::vector<Target> found;
        for (const auto& info : js::ModuleRegistry::seal()) {
            if (info->moduleClass.name == "NativeFsModule")
                found.push_back({info, std::make_shared<FuzzFsModule>()});
            else if (info->moduleClass.name == js::KeyValueStore::name)
                found.push_back({info, info->moduleClass.factory()});
        }
        if (found.size() != 2)
            std::abort();
        return found;
    }();
    return all;
}

// Calls every method of the targets with value in each argument position (the others a plain path
// text), and with one argument too many.
void callModules(JSGlobalContextRef ctx, JSValueRef value) {
    const std::string docs = fnd::AppContainer::documentsDirectory();
    JSValueRef plain = js::ScriptValue::makeString(ctx, docs + "/fuzz/file.txt");
    for (const auto& target : targets()) {
        for (const auto& method : target.info->methods) {
            const size_t count = method.arguments.size();
            for (size_t position = 0; position <= count; ++position) {
                std::vector<JSValueRef> given(std::max<size_t>(count, 1), plain);
                if (position < count)
                    given[position] = value;
                else
                    given.push_back(value);
                auto checked = js::checkArguments(ctx, method, given);
                auto* call = std::get_if<js::MethodCall>(&checked);
                if (!call) {
                    FUZZ_CHECK(!std::get<std::string>(checked).empty(), method.jsName);
                    continue;
                }
                FUZZ_CHECK(position < count, method.jsName + " took one argument too many");
                int settled = 0;
                call->resolve = [&](nlohmann::json) { ++settled; };
                call->reject = [&](const std::string& code, const std::string&, std::optional<fnd::Error>) {
                    FUZZ_CHECK(!code.empty(), method.jsName);
                    ++settled;
                };
                method.record.invoke(*target.instance, *call);
                if (method.isPromise)
                    FUZZ_CHECK(settled == 1, target.info->moduleClass.name + "." + method.jsName +
                                                 " settled " + std::to_string(settled) + " times");
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JSGlobalContextRef ctx = context();
    std::string source = "(" + std::string(reinterpret_cast<const char*>(data), size) + "\n)";
    JSStringRef script = js::ScriptValue::createString(source);
    JSValueRef exception = nullptr;
    JSValueRef value = JSEvaluateScript(ctx, script, nullptr, nullptr, 1, &exception);
    JSStringRelease(script);
    if (!value)
        return 0;
    callModules(ctx, value);

    auto converted = js::ScriptValue::toJson(ctx, value);
    (void)js::ScriptValue::kindName(ctx, value);
    (void)js::ScriptValue::toString(ctx, value);
    if (!converted)
        return 0;
    auto back = js::ScriptValue::fromJson(ctx, *converted);
    auto again = js::ScriptValue::toJson(ctx, back);
    FUZZ_CHECK(again.has_value(), text(*converted));
    FUZZ_CHECK(text(*again) == text(*converted), text(*converted) + " came back as " + text(*again));

    js::MethodCall call;
    call.arguments.push_back(*converted);
    cast<std::string>(call);
    cast<std::optional<std::string>>(call);
    cast<double>(call);
    cast<bool>(call);
    cast<nlohmann::json>(call);
    cast<std::optional<nlohmann::json>>(call);
    // What the calls saved goes now and then, so the scratch container stays small.
    static unsigned calls = 0;
    if (++calls % 512 == 0) {
        std::error_code ec;
        std::filesystem::remove_all(scratchHome(), ec);
        fnd::AppContainer::setHome(scratchHome());
    }
    // Collected now and then rather than for every input: a collection costs more than the conversion.
    static unsigned runs = 0;
    if (++runs % 256 == 0)
        JSGarbageCollect(ctx);
    return 0;
}
