// Saves, reads back and reads as a data URL 64 MiB through the file module, from a real script, and
// compares with a raw write and read of the same bytes, and the data URL with its floor: the Base64
// into a fresh buffer plus one fresh copy of that text. The peak memory of the data URL call is the
// process's high-water mark over its resident memory just before the call.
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
#include "platform/script/ModuleRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Converts a steady-clock span to fractional milliseconds.
double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The same bytes the script builds: byte i is (i × 31) & 255, e.g. i = 9 gives 279 & 255 = 23, so
// both sides read and write identical content.
std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t((i * 31) & 255);
    return bytes;
}

// Raw baseline: one write and one read of the whole file, as the module's own steps do.
double rawWriteRead(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The zero-filled allocation of the read buffer falls inside the timed span, along with both
    // file operations.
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
        // A short read aborts the whole run instead of timing a partial file.
        if (n != bytes.size())
            std::abort();
    }
    return ms(Clock::now() - start);
}

// The floor under any answer that hands the scripts the text: its Base64 into a fresh buffer, plus one
// fresh copy of that text (the engine's string of it).
double base64Floor(const std::vector<std::uint8_t>& bytes, std::size_t& length) {
    auto start = Clock::now();
    // Base64 of 64 MiB is 4 × ceil(67,108,864 / 3) = 89,478,488 characters, about 85.3 MiB before
    // the prefix.
    auto text = fnd::Base64::encode(bytes, "data:application/octet-stream;base64,");
    auto* copy = static_cast<char*>(std::malloc(text.size()));
    std::memcpy(copy, text.data(), text.size());
    // The clock stops before the length is stored and before the copy is freed, so only the
    // encoding and the copy are timed.
    double took = ms(Clock::now() - start);
    length = text.size();
    // Reading the last byte through a volatile uses the copy, so the malloc and memcpy cannot be
    // left out as unused work.
    volatile char last = copy[text.size() - 1];
    (void)last;
    std::free(copy);
    return took;
}

// A status line has the form "VmRSS:   2048 kB": atoll skips the blanks and stops at " kB", so
// 2048 gives 2,097,152 bytes; a key that is not there gives 0.
long long statusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        // Only a line that starts with the key and its colon matches.
        if (line.rfind(prefix, 0) == 0)
            return std::atoll(line.c_str() + prefix.size()) * 1024;
    }
    return 0;
}

// The process's resident memory, and its high-water mark from a reset on, for the scripts.
class BenchMemory : public js::NativeModule {
public:
    // Resets the high-water mark to the present; answers the resident bytes now.
    double resetPeak() {
        // The resident size is read after the reset, so the script can subtract it from a later
        // peak.
        std::ofstream("/proc/self/clear_refs") << "5";
        return static_cast<double>(statusBytes("VmRSS"));
    }
    // The high-water mark since the last resetPeak, in bytes.
    double peak() { return static_cast<double>(statusBytes("VmHWM")); }
};

// Each round saves and reads back the blob (t1 − t0), then resets the peak and times readAsDataURL
// alone (t3 − t2). It then times the first check that touches the whole text (t4 − t3) and logs
// one ROUND line of five numbers: save and read ms, data URL ms, text length, peak bytes over the
// resident size before the call, and first-look ms. The url is dropped before the next round, so
// two texts are never held at once. BENCH DONE or BENCH FAILED ends the run.
const char* script = R"JS(
const fs = NativeModules.NativeFsModule, mem = NativeModules.BenchMemory;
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
        const before = mem.resetPeak();
        const t2 = Date.now();
        let url = await fs.readAsDataURL(path);
        const t3 = Date.now();
        const peak = mem.peak() - before;
        // The first look at the whole text (the engine may join its pieces only then).
        if (url.charCodeAt(url.length - 1) !== 61 && url.length % 4 !== 0) throw new Error('bad text');
        const t4 = Date.now();
        if (d.length !== size) throw new Error('read back ' + d.length);
        if (!url.startsWith('data:application/octet-stream;base64,')) throw new Error('bad prefix');
        console.log('ROUND ' + (t1 - t0) + ' ' + (t3 - t2) + ' ' + url.length + ' ' + peak + ' ' + (t4 - t3));
        url = null;
    }
    console.log('BENCH DONE');
})().catch(function (e) { console.log('BENCH FAILED ' + e.message); });
)JS";

} // namespace

int main(int argc, char** argv) {
    // The size is given in MiB and shifted into bytes: 64 gives 67,108,864.
    std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    std::size_t size = mib << 20;
    const int rounds = 5;

    auto root = std::filesystem::temp_directory_path() / ("orvi-bench-" + std::to_string(::getpid()));
    fnd::AppContainer::setHome((root / "home").string());
    fnd::Bundle::setMainBundlePath(ORVI_RESOURCES_DIR);

    // Baselines first, in the same run and on the same disk.
    auto bytes = pattern(size);
    auto rawPath = (root / "raw.bin").string();
    // 1e300 works as "no sample yet" for the minimum, and later as the sign that no ROUND line
    // arrived.
    double raw = 1e300;
    std::vector<double> floors;
    std::size_t base64Length = 0;
    for (int r = 0; r < rounds; ++r) {
        // The raw side keeps its best round, the Base64 floor every round, matching how each is
        // printed.
        raw = std::min(raw, rawWriteRead(rawPath, bytes));
        floors.push_back(base64Floor(bytes, base64Length));
    }
    // Frees the pattern before the app starts, so it is not held through the script's rounds.
    bytes = {};

    registerBrovakNativeModules();
    // Makes the two memory methods reachable from the script as
    // NativeModules.BenchMemory.resetPeak and .peak.
    js::ModuleRegistry::registerModule(
        js::ModuleClass{"BenchMemory",
                        [] { return std::make_shared<BenchMemory>(); },
                        {js::exportMethod("", "resetPeak", &BenchMemory::resetPeak, true),
                         js::exportMethod("", "peak", &BenchMemory::peak, true)},
                        false});
    // The runtime host wants an application delegate with a window, so a plain launcher window is
    // made visible and handed to the delegate before the app starts.
    auto delegate = std::make_shared<DeviceApplicationDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    auto launcher = ui::Window::create();
    launcher->setRootViewController(ui::ViewController::create());
    launcher->makeKeyAndVisible();
    delegate->setWindow(launcher);

    auto bundlePath = (root / "bench.js").string();
    // The two globals come first in the bundle because the script reads BENCH_SIZE and
    // BENCH_ROUNDS in its first lines.
    std::ofstream(bundlePath) << "globalThis.BENCH_SIZE = " << size
                              << "; globalThis.BENCH_ROUNDS = " << rounds << ";\n"
                              << script;
    AppRunner::instance()->start(BrovakApp::create(fnd::Url::fileURLWithPath(bundlePath),
                                                   *fnd::Url::fromString("http://localhost:8080/"),
                                                   WarningsFilter::all));
    double saveRead = 1e300;
    std::vector<double> dataUrls, peaks, firstLooks;
    // Kept outside the predicate, so each console line is parsed exactly once across the main
    // loop's repeated checks.
    std::size_t seen = 0;
    bool done = fnd::RunLoop::main()->runUntil(
        [&] {
            auto lines = oslog::ConsoleLog::messages();
            for (; seen < lines.size(); ++seen) {
                double a = 0, b = 0, length = 0, peak = 0, look = 0;
                // Only lines that yield all five numbers count as a round; anything else logged is
                // passed over.
                if (std::sscanf(lines[seen].c_str(), "ROUND %lf %lf %lf %lf %lf", &a, &b, &length, &peak,
                                &look) == 5) {
                    // Save and read keeps the best round, like the raw baseline it is compared
                    // with.
                    saveRead = std::min(saveRead, a);
                    dataUrls.push_back(b);
                    peaks.push_back(peak);
                    firstLooks.push_back(look);
                }
                // Both BENCH DONE and BENCH FAILED end the wait; ROUND lines do not start with
                // "BENCH", so they never end it.
                if (lines[seen].rfind("BENCH", 0) == 0)
                    return true;
            }
            return false;
        },
        std::chrono::minutes(5));
    // The app is stopped and the temporary directory removed before any check, so a failed run
    // leaves no files behind.
    AppRunner::instance()->stop();
    std::filesystem::remove_all(root);
    // A timeout, or a finish with no ROUND line at all, reports failure with exit status 1.
    if (!done || saveRead > 1e299) {
        std::fprintf(stderr, "the script did not finish\n");
        return 1;
    }

    auto sorted = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    auto url = sorted(dataUrls), base = sorted(floors), peak = sorted(peaks), look = sorted(firstLooks);
    // Takes the element at size / 2 of the sorted copy: with 5 rounds that is index 2, the true
    // median.
    auto mid = [](const std::vector<double>& v) { return v[v.size() / 2]; };
    // The text's length in MiB, which the peak memory is compared with: about 85.3 MiB for 64 MiB
    // of data.
    const double textMiB = base64Length / 1048576.0;
    std::printf("file module, %zu MiB, %d rounds\n", mib, rounds);
    std::printf(
        "  save + read:  %8.1f ms   raw write + read: %8.1f ms   ratio %.2f (goal <= 2.00), best of each\n",
        saveRead, raw, saveRead / raw);
    std::printf("  data URL of %.1f MiB of text (ms)                 min    median       max\n", textMiB);
    std::printf("    readAsDataURL, the script's await             %8.1f  %8.1f  %8.1f\n", url.front(),
                mid(url), url.back());
    std::printf("    floor: Base64 into a fresh buffer + one copy  %8.1f  %8.1f  %8.1f\n", base.front(),
                mid(base), base.back());
    std::printf("    ratio of medians %.2f (goal <= 1.30)\n", mid(url) / mid(base));
    std::printf("    then the script's first look at the whole text %7.1f  %8.1f  %8.1f\n", look.front(),
                mid(look), look.back());
    // The worst round's peak is divided by the text size, so 213 MiB over 85.3 MiB of text gives
    // 2.50, exactly the goal.
    std::printf("  peak memory of the call: median %.1f MiB, max %.1f MiB = %.2f x the text (goal <= 2.50)\n",
                mid(peak) / 1048576.0, peak.back() / 1048576.0, peak.back() / 1048576.0 / textMiB);
    return 0;
}
