#include "platform/script/Bridge.h"
#include "tests/BrovakNative/HostTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace hosttest;

namespace {

// Resident memory of this process, in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * double(::sysconf(_SC_PAGESIZE));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ORVI_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(ORVI_UNDER_SANITIZER)
// A sanitizer's own bookkeeping moves resident memory: AddressSanitizer keeps freed memory in quarantine,
// ThreadSanitizer grows its shadow and history with every thread and access. The figure is judged in the
// plain build only and printed under a sanitizer; AddressSanitizer's leak report at exit is a check of its
// own, ThreadSanitizer has none.
constexpr bool residentMemoryMeansSomething = false;
#else
constexpr bool residentMemoryMeansSomething = true;
#endif
constexpr double flatGoal = 1.10;

class LoadTest : public HostTest {
protected:
    // Checks and prints the growth from an early round to the 100th.
    void expectFlat(const char* what, double before, double afterHundred) {
        const double ratio = afterHundred / before;
        std::printf("%s: resident memory %.1f MiB before, %.1f MiB after 100: %.3f x (goal at most %.2f x)\n",
                    what, before / 1048576, afterHundred / 1048576, ratio, flatGoal);
        if (residentMemoryMeansSomething) {
            EXPECT_LE(ratio, flatGoal) << what;
        }
    }
};

} // namespace

TEST_F(LoadTest, TenThousandPromiseCallsInFlightSettleOnceEachWithTheirOwnResults) {
    serveScript("/load.js", R"JS(
        const fs = NativeModules.NativeFsModule, kv = NativeModules.KeyValueStore;
        const dir = fs.DocumentDirectoryPath + '/load';
        (async function () {
            const expected = [];
            for (let f = 0; f < 10; ++f) {
                await fs.save(new Blob(['file ' + f]).data, dir + '/' + f + '.txt');
                expected.push(await fs.readAsDataURL(dir + '/' + f + '.txt'));
            }
            await kv.setItem('key', 'value');
            const total = 10000;
            const settled = new Array(total).fill(0);
            let wrong = 0;
            const calls = [];
            // All are started before any is awaited: every one is in flight at once.
            for (let i = 0; i < total; ++i) {
                let call;
                switch (i % 4) {
                case 0:
                    call = fs.readAsDataURL(dir + '/' + (i % 10) + '.txt').then(v => { if (v !== expected[i % 10]) ++wrong; });
                    break;
                case 1:
                    call = fs.list(dir).then(v => { if (!Array.isArray(v) || v.length !== 10) ++wrong; });
                    break;
                case 2:
                    call = kv.getItem('key').then(v => { if (v !== 'value') ++wrong; });
                    break;
                default:
                    // A missing file reads as null; a directory is refused.
                    call = i % 8 === 3 ? fs.read(dir + '/missing-' + i).then(v => { if (v !== null) ++wrong; })
                                       : fs.read(dir).then(() => { ++wrong; }, e => { if (e.code !== 'ERROR_READ_FAILED') ++wrong; });
                }
                calls.push(call.then(() => { ++settled[i]; }, () => { ++settled[i]; ++wrong; }));
            }
            await Promise.all(calls);
            // A second settlement of any call would show once the module queues have drained: one more
            // round through every module first.
            await Promise.all([fs.list(dir), kv.getItem('key'), fs.read(dir + '/0.txt')]);
            console.log('load: once ' + settled.filter(c => c === 1).length + ', more ' +
                        settled.filter(c => c > 1).length + ', never ' + settled.filter(c => c === 0).length +
                        ', wrong ' + wrong);
        })().catch(function (e) { console.log('load: failed ' + e + ' ' + (e && e.message)); });
    )JS");
    AppRunner::instance()->start(app(server.url("/load.js")));
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (const auto& line : console())
                if (line.starts_with("load: "))
                    return true;
            return false;
        },
        120))
        << ::testing::PrintToString(console());
    advance(1);
    EXPECT_TRUE(consoleHas("load: once 10000, more 0, never 0, wrong 0"))
        << ::testing::PrintToString(console());
}

TEST_F(LoadTest, AHundredReloadsInARowKeepMemoryFlat) {
    AppRunner::instance()->start(
        app(serveScript("/app.js", "var big = new Array(20000).fill('x'); console.log('ran');")));
    auto bridge = AppRunner::instance()->getBridge();
    ASSERT_TRUE(pumpUntil([&] { return bridge->loadCount() == 1; }, 30));
    double afterTen = 0, afterFifty = 0;
    for (int reload = 1; reload <= 100; ++reload) {
        AppRunner::instance()->reload();
        ASSERT_TRUE(pumpUntil([&] { return bridge->loadCount() == reload + 1; }, 30)) << "reload " << reload;
        if (reload == 10)
            afterTen = residentBytes();
        if (reload == 50)
            afterFifty = residentBytes();
    }
    EXPECT_EQ(bridge->state(), js::Bridge::State::running);
    EXPECT_EQ(server.requests("/app.js").size(), 101u);
    // Old contexts end on a thread of their own and may still be queued there under load; stopping waits
    // for them, so what is left is what the reloads kept.
    bridge.reset();
    AppRunner::instance()->stop();
    pump();
    // The engine's helper threads join over the first few dozen reloads, each with its allocations, and
    // then memory stays (flat to 400 reloads when tried): the trend is judged from the 50th, and the
    // figure from the 10th is shown with it.
    auto afterHundred = residentBytes();
    std::printf("100 reloads: resident memory %.1f MiB after 10 (%.3f x at 100, warm-up included)\n",
                afterTen / 1048576, afterHundred / afterTen);
    expectFlat("100 reloads, from the 50th", afterFifty, afterHundred);
}

TEST_F(LoadTest, AHundredStartStopCyclesKeepMemoryFlat) {
    const auto url = serveScript("/app.js", "var big = new Array(20000).fill('x'); console.log('ran');");
    double afterTen = 0;
    for (int cycle = 1; cycle <= 100; ++cycle) {
        AppRunner::instance()->start(app(url));
        auto bridge = AppRunner::instance()->getBridge();
        ASSERT_TRUE(pumpUntil([&] { return bridge->loadCount() == 1; }, 30)) << "cycle " << cycle;
        std::weak_ptr<js::Bridge> gone = bridge;
        bridge.reset();
        AppRunner::instance()->stop();
        pump();
        EXPECT_TRUE(gone.expired()) << "cycle " << cycle << " left its bridge alive";
        if (cycle == 10)
            afterTen = residentBytes();
    }
    EXPECT_EQ(server.requests("/app.js").size(), 100u);
    expectFlat("100 start/stop cycles, from the 10th", afterTen, residentBytes());
}
