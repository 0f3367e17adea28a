// Saves, reads back and reads as a data URL 64 MiB through the file module, from a real script, and
// compares with a raw write and read of the same bytes and an in-process Base64 of them.
//
//   build/default/bench/bench_fs_module [MiB]
#include "BrovakNative/AppRunner.h"
#include "BrovakNative/BrovakApp.h"
#include "BrovakNative/NativeModuleRegistration.h"
#include "device/DeviceApplicationDelegate.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/ConsoleLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t((i * 31) & 255);
    return bytes;
}

// Raw baseline: one write and one read of the whole file, as the module's own steps do.
double rawWriteRead(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    auto start = Clock::now();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<std::uint8_t> back(bytes.size());
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        auto n = std::fread(back.data(), 1, back.size(), f);
        std::fclose(f);
        if (n != bytes.size())
            std::abort();
    }
    return ms(Clock::now() - start);
}

double rawBase64(const std::vector<std::uint8_t>& bytes, std::size_t& length) {
    auto start = Clock::now();
    auto text = fnd::Base64::encode(bytes, "data:application/octet-stream;base64,");
    length = text.size();
    return ms(Clock::now() - start);
}

// What the engine alone takes to turn a text of that size into a script string: the floor under any
// answer that hands the scripts a text.
double engineString(std::size_t length) {
    std::string text(length, 'A');
    auto context = JSGlobalContextCreate(nullptr);
    auto start = Clock::now();
    JSStringRef string = JSStringCreateWithUTF8CString(text.c_str());
    JSValueRef value = JSValueMakeString(context, string);
    JSValueProtect(context, value);
    double took = ms(Clock::now() - start);
    JSValueUnprotect(context, value);
    JSStringRelease(string);
    JSGlobalContextRelease(context);
    return took;
}

const char* script = R"JS(
const fs = NativeModules.NativeFsModule;
const size = globalThis.BENCH_SIZE, rounds = globalThis.BENCH_ROUNDS;
const path = fs.DocumentDirectoryPath + '/bench/data.bin';
const bytes = new Uint8Array(size);
for (let i = 0; i < size; i++) bytes[i] = (i * 31) & 255;
const blob = new Blob([bytes]);
(async function () {
    for (let r = 0; r < rounds; r++) {
        const t0 = Date.now();
        await fs.save(blob.data, path);
        const d = await fs.read(path);
        const t1 = Date.now();
        const url = await fs.readAsDataURL(path);
        const t2 = Date.now();
        if (d.length !== size) throw new Error('read back ' + d.length);
        console.log('ROUND ' + (t1 - t0) + ' ' + (t2 - t1) + ' ' + url.length);
    }
    console.log('BENCH DONE');
})().catch(function (e) { console.log('BENCH FAILED ' + e.message); });
)JS";

} // namespace

int main(int argc, char** argv) {
    std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    std::size_t size = mib << 20;
    const int rounds = 5;

    auto root = std::filesystem::temp_directory_path() / ("orvi-bench-" + std::to_string(::getpid()));
    fnd::AppContainer::setHome((root / "home").string());
    fnd::Bundle::setMainBundlePath(ORVI_RESOURCES_DIR);

    // Baselines first, in the same run and on the same disk.
    auto bytes = pattern(size);
    auto rawPath = (root / "raw.bin").string();
    double raw = 1e300, base64 = 1e300, floor = 1e300;
    std::size_t base64Length = 0;
    for (int r = 0; r < rounds; ++r) {
        raw = std::min(raw, rawWriteRead(rawPath, bytes));
        base64 = std::min(base64, rawBase64(bytes, base64Length));
        floor = std::min(floor, engineString(base64Length));
    }
    bytes = {};

    registerBrovakNativeModules();
    auto delegate = std::make_shared<DeviceApplicationDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    auto launcher = ui::Window::create();
    launcher->setRootViewController(ui::ViewController::create());
    launcher->makeKeyAndVisible();
    delegate->setWindow(launcher);

    auto bundlePath = (root / "bench.js").string();
    std::ofstream(bundlePath) << "globalThis.BENCH_SIZE = " << size
                              << "; globalThis.BENCH_ROUNDS = " << rounds << ";\n"
                              << script;
    AppRunner::instance()->start(BrovakApp::create(fnd::Url::fileURLWithPath(bundlePath),
                                                   *fnd::Url::fromString("http://localhost:8080/"),
                                                   WarningsFilter::all));
    double saveRead = 1e300, dataUrl = 1e300;
    std::size_t seen = 0;
    bool done = fnd::RunLoop::main()->runUntil(
        [&] {
            auto lines = oslog::ConsoleLog::messages();
            for (; seen < lines.size(); ++seen) {
                double a = 0, b = 0;
                if (std::sscanf(lines[seen].c_str(), "ROUND %lf %lf", &a, &b) == 2) {
                    saveRead = std::min(saveRead, a);
                    dataUrl = std::min(dataUrl, b);
                }
                if (lines[seen].rfind("BENCH", 0) == 0)
                    return true;
            }
            return false;
        },
        std::chrono::minutes(5));
    AppRunner::instance()->stop();
    std::filesystem::remove_all(root);
    if (!done || saveRead > 1e299) {
        std::fprintf(stderr, "the script did not finish\n");
        return 1;
    }

    std::printf("file module, %zu MiB, best of %d\n", mib, rounds);
    std::printf("  save + read:  %8.1f ms   raw write + read: %8.1f ms   ratio %.2f (goal <= 2.00)\n",
                saveRead, raw, saveRead / raw);
    std::printf("  data URL:     %8.1f ms   in-process Base64: %8.1f ms   ratio %.2f (goal <= 1.50)\n",
                dataUrl, base64, dataUrl / base64);
    std::printf(
        "  data URL:     %8.1f ms   Base64 + the engine making a string of it: %8.1f ms   ratio %.2f\n",
        dataUrl, base64 + floor, dataUrl / (base64 + floor));
    return 0;
}
