#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "tests/support/ManualClockTest.h"

#include <atomic>
#include <string>
#include <vector>

using namespace fnd;

class DispatchTest : public support::ManualClockTest {};

TEST_F(DispatchTest, DelayedWorkRunsInDueOrderAsTheClockPasses)
{
    std::vector<std::string> order;
    auto main = DispatchQueue::main();
    main->asyncAfter(seconds(3), [&] { order.push_back("3s"); });
    main->asyncAfter(seconds(0.7), [&] {
        order.push_back("0.7s");
        // Scheduled while time passes: still runs before the 3-second item.
        main->asyncAfter(seconds(1), [&] { order.push_back("1.7s"); });
    });
    main->async([&] { order.push_back("now"); });

    advance(0.69);
    EXPECT_EQ(order, (std::vector<std::string>{"now"}));
    advance(0.01);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "0.7s"}));
    advance(5);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "0.7s", "1.7s", "3s"}));
}

TEST_F(DispatchTest, CancelledWorkItemNeverRuns)
{
    int runs = 0;
    auto item = DispatchWorkItem::create([&] { ++runs; });
    auto keep = DispatchWorkItem::create([&] { runs += 10; });
    DispatchQueue::main()->asyncAfter(seconds(3), item);
    DispatchQueue::main()->asyncAfter(seconds(3), keep);
    advance(1);
    item->cancel();
    advance(3);
    EXPECT_EQ(runs, 10);
}

TEST_F(DispatchTest, RepeatingTimerTicksEveryIntervalUntilInvalidated)
{
    int ticks = 0;
    auto timer = Timer::scheduledTimer(seconds(60), true, [&](Timer&) { ++ticks; });
    timer->setTolerance(seconds(5));
    advance(59);
    EXPECT_EQ(ticks, 0);
    advance(1);
    EXPECT_EQ(ticks, 1);
    advance(120);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(timer->tolerance(), seconds(5));
    timer->invalidate();
    advance(600);
    EXPECT_EQ(ticks, 3);
}

TEST_F(DispatchTest, OneShotTimerFiresOnce)
{
    int ticks = 0;
    auto timer = Timer::scheduledTimer(seconds(2), false, [&](Timer&) { ++ticks; });
    advance(10);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(DispatchTest, SerialQueueRunsWorkInOrderOffTheMainThread)
{
    auto queue = DispatchQueue::create("test.serial");
    std::vector<int> seen;
    std::atomic<bool> offMain{true};
    for (int i = 0; i < 100; ++i)
        queue->async([&, i] {
            if (RunLoop::isMainThread())
                offMain = false;
            seen.push_back(i);
        });
    queue->sync([] {});
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(offMain);
}

TEST_F(DispatchTest, WorkerQueueDelayedWorkFollowsTheManualClock)
{
    auto queue = DispatchQueue::create("test.delayed");
    std::atomic<int> runs{0};
    queue->asyncAfter(seconds(1), [&] { ++runs; });
    queue->sync([] {});
    EXPECT_EQ(runs, 0);
    clock->advance(seconds(1));
    EXPECT_TRUE(pumpUntil([&] { return runs == 1; }));
}

TEST_F(DispatchTest, MainQueueWorkPostedFromAWorkerRunsOnTheMainThread)
{
    auto queue = DispatchQueue::create("test.hop");
    std::atomic<bool> onMain{false};
    queue->async([&] { DispatchQueue::main()->async([&] { onMain = RunLoop::isMainThread(); }); });
    EXPECT_TRUE(pumpUntil([&] { return onMain.load(); }));
    EXPECT_TRUE(DispatchQueue::current() == DispatchQueue::main());
}

TEST(NotificationCenterTest, ObserversByNameAndSenderUntilRemoved)
{
    NotificationCenter center;
    int a = 0, b = 0, any = 0;
    int senderA = 0, senderB = 0;
    center.addObserver("n", &senderA, [&](const Notification&) { ++a; });
    auto idB = center.addObserver("n", &senderB, [&](const Notification&) { ++b; });
    center.addObserver("n", nullptr, [&](const Notification& n) { any += n.userInfo.value("k", 0); });
    center.post("n", &senderA, {{"k", 1}});
    center.post("n", &senderB, {{"k", 2}});
    center.post("other", &senderA);
    center.removeObserver(idB);
    center.post("n", &senderB, {{"k", 4}});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(any, 7);
}

// The loop ends on its own thread while the poster may still be inside async(): what a URL session's
// last task does to the session's queue. Repeated, so that a sanitizer build sees the overlap.
TEST_F(DispatchTest, WorkMayDropTheLastReferenceToItsOwnQueue)
{
    for (int i = 0; i < 100; ++i) {
        auto queue = DispatchQueue::create("test.self-release");
        std::atomic<bool> ran{false};
        auto* raw = queue.get();
        raw->async([q = std::move(queue), &ran]() mutable {
            q.reset();
            ran = true;
        });
        ASSERT_TRUE(pumpUntil([&] { return ran.load(); }));
    }
}

// spawn() returns as soon as the thread has started; the thread must not touch spawn's frame later.
TEST_F(DispatchTest, SpawnedLoopsKnowTheirThreadAndEndWhenStopped)
{
    for (int i = 0; i < 100; ++i) {
        auto loop = RunLoop::spawn("test.quick");
        if (i % 2 == 0) {
            loop->stop();
            continue;
        }
        std::atomic<int> onLoop{-1};
        loop->post([&onLoop, raw = loop.get()] { onLoop = raw->isCurrent() && !RunLoop::isMainThread(); });
        ASSERT_TRUE(pumpUntil([&] { return onLoop.load() >= 0; }));
        EXPECT_EQ(onLoop.load(), 1);
        EXPECT_FALSE(loop->isCurrent());
        loop->stop();
    }
}

// The first loop to run may be a worker's, whose start makes the main loop; a clock move then wakes
// every loop. A sanitizer build reports the two lock orders if they differ.
TEST(RunLoopStart, AWorkerLoopMayRunBeforeTheMainLoopExists)
{
    auto loop = RunLoop::spawn("test.first");
    std::atomic<bool> ran{false};
    loop->post([&ran] { ran = true; });
    auto clock = ManualClock::create();
    Clock::install(clock);
    clock->advance(seconds(1));
    Clock::install(RealClock::create());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ran && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_TRUE(ran);
    loop->stop();
}

// A new queue runs what it is given at once, however soon its thread gets going after it was made
// (the thread once told a spawner that had already returned that it had started, and could hang).
TEST_F(DispatchTest, EveryNewQueueRunsItsFirstWork)
{
    constexpr int queues = 200;
    std::atomic<int> ran{0};
    std::vector<std::shared_ptr<DispatchQueue>> made;
    for (int i = 0; i < queues; ++i) {
        made.push_back(DispatchQueue::create("fresh"));
        made.back()->async([&] { ++ran; });
    }
    EXPECT_TRUE(pumpUntil([&] { return ran.load() == queues; }, 30));
}

// Before the process exits it lets the loop threads finish their work, including work one loop hands
// to another, and gives up at its limit on a loop that never finishes.
TEST(RunLoopSettle, EveryLoopFinishesItsWorkOrTheWaitEndsAtItsLimit)
{
    auto first = RunLoop::spawn("test.settle.1");
    auto second = RunLoop::spawn("test.settle.2");
    auto stopped = RunLoop::spawn("test.settle.3");
    stopped->stop();
    std::atomic<bool> handedOn{false};
    first->post([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        second->post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            handedOn = true;
        });
    });
    EXPECT_TRUE(RunLoop::settleAll(seconds(10)));
    EXPECT_TRUE(handedOn);

    std::atomic<bool> release{false};
    first->post([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunLoop::settleAll(seconds(0.3)));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    release = true;
    EXPECT_TRUE(RunLoop::settleAll(seconds(10)));
    first->stop();
    second->stop();
}

// A look at the screen waits only while another loop could still post to it: one at work, one with
// work queued, or one with a timer due within the window.
TEST_F(DispatchTest, OtherLoopsAreQuietOnlyWithNoWorkAndNoTimerDueSoon)
{
    auto loop = RunLoop::spawn("test.quiet");
    std::atomic<bool> release{false}, running{false};
    loop->post([&] {
        running = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(pumpUntil([&] { return running.load(); }));
    EXPECT_FALSE(RunLoop::othersAreQuiet(seconds(0.05)));
    release = true;
    // Quiet once the loop is back from its task: the event, however long the thread takes to get
    // there on a loaded machine.
    EXPECT_TRUE(pumpUntil([] { return RunLoop::othersAreQuiet(seconds(0.05)); }));

    // The test's clock is manual: the timer stays due until the clock moves.
    auto timer = loop->postAfter(seconds(0.03), [] {});
    EXPECT_FALSE(RunLoop::othersAreQuiet(seconds(0.05)));
    EXPECT_TRUE(pumpUntil([] { return RunLoop::othersAreQuiet(seconds(0.01)); }));
    loop->cancel(timer);
    EXPECT_TRUE(pumpUntil([] { return RunLoop::othersAreQuiet(seconds(0.05)); }));
    loop->stop();
}
