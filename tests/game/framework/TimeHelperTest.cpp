/*
 * Checks the scheduler that a TimeHelper component runs once a frame. Static calls queue
 * callbacks, repeating slots, tasks and results from other threads; the component's pass on the
 * main thread then takes them up, so the tests advance frames before expecting a call. One-shot
 * delays run on real time and ignore the time scale, while repeating slots stop with it. The
 * component must exist and have had its first frame, which the fixture provides.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/framework/TimeHelper.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using drift::TimeHelper;
using engine::Action;

namespace {

class TimeHelperTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        helper = engine::GameObject::Create("TimeHelper")->AddComponent<TimeHelper>();
        Frames(1); // Start
    }
    TimeHelper* helper = nullptr;
};

TEST_F(TimeHelperTest, OneShotCallbacksRunInOrderAndNotInThePassThatAddedThem) {
    std::vector<std::string> calls;
    EXPECT_EQ(TimeHelper::AddCallback(0, Action{}), nullptr); // empty: nothing registered
    TimeHelper::AddCallback(0.05f, Action([&] { calls.push_back("a"); }));
    // The nested callback has no delay and is due at once, but the running pass doesn't pick up
    // entries added during it. It therefore appears one frame after "b".
    TimeHelper::AddCallback(0.05f, Action([&] {
                                calls.push_back("b");
                                TimeHelper::AddCallback(0, Action([&] { calls.push_back("added"); }));
                            }));
    // A frame lasts about 0.017 s: two give 0.033 s, short of the delay, and the third reaches
    // 0.05 s.
    Frames(2);
    EXPECT_TRUE(calls.empty());
    Frames(1); // 0.05 s reached
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "added"}));
}

TEST_F(TimeHelperTest, RemovingByHolderOrByCallback) {
    int n = 0;
    Action f([&] { ++n; });
    // Adds 100 rather than 1, so a failure tells which removal missed: 100 points to the holder, 1
    // or 2 to the entries of f.
    auto holder = TimeHelper::AddCallback(0, Action([&] { n += 100; }));
    TimeHelper::AddCallback(0, f);
    TimeHelper::AddCallback(0, f);
    TimeHelper::RemoveCallback(holder);
    TimeHelper::RemoveCallback(f); // every entry with that callback
    Frames(2);
    EXPECT_EQ(n, 0);
}

TEST_F(TimeHelperTest, AThrowingCallbackIsLoggedAndThePassGoesOn) {
    LogCapture log;
    bool after = false;
    // Registered first, so it throws before the second callback has had its turn in the same pass.
    TimeHelper::AddCallback(0, Action([] { throw std::runtime_error("boom"); }));
    TimeHelper::AddCallback(0, Action([&] { after = true; }));
    Frames(1);
    EXPECT_TRUE(after);
    EXPECT_TRUE(log.Contains("Exception in delayed callback: std::runtime_error: boom"));
}

TEST_F(TimeHelperTest, PauseStopsRepeatingSlotsButNotRealTimeCallbacks) {
    int oneShot = 0, repeating = 0;
    engine::Time::setTimeScale(0);
    TimeHelper::AddCallback(1.f, Action([&] { ++oneShot; }));
    TimeHelper::StartRepeating(Action([&] { ++repeating; }), 1.f, 1.f);
    // Longer than the 1 s delay of both. The one-shot fires during the pause, while the slot's
    // wait makes no progress at all.
    RunSeconds(1.5);
    EXPECT_EQ(oneShot, 1);
    EXPECT_EQ(repeating, 0);
    engine::Time::setTimeScale(1);
    // The slot's full 1 s wait begins only now, giving calls at about 1 s and 2 s.
    RunSeconds(2.1);
    EXPECT_EQ(repeating, 2);
}

TEST_F(TimeHelperTest, FiveRepeatingSlotsAndASixthIsRefused) {
    LogCapture log;
    int calls[6] = {};
    for (int i = 0; i < 6; ++i) TimeHelper::StartRepeating(Action([&calls, i] { ++calls[i]; }), 0.1f, 0.1f);
    RunSeconds(0.55);
    EXPECT_EQ(log.Count("Starting RepeatingHost"), 5);
    EXPECT_TRUE(log.Contains("Starting RepeatingHost4"));
    // The sixth start is dropped, not kept for a later free slot, so calls[5] stays 0.
    EXPECT_EQ(log.Count("Trying to start InvokeRepeating with no free slots for it"), 1);
    // Calls are due at 0.1, 0.2, up to 0.5 s, five in all; asking for four leaves room for frame
    // rounding.
    for (int i = 0; i < 5; ++i) EXPECT_GE(calls[i], 4) << i;
    EXPECT_EQ(calls[5], 0);
}

TEST_F(TimeHelperTest, StopRepeatingFreesEverySlotHoldingTheCallback) {
    int n = 0;
    Action f([&] { ++n; });
    // Occupies slot 0 with a different callback, so f lands in slots 1 and 2 and the stop has to
    // leave slot 0 alone.
    TimeHelper::StartRepeating(Action([] {}), 1.f, 1.f);
    TimeHelper::StartRepeating(f, 0.1f, 0.1f);
    TimeHelper::StartRepeating(f, 0.1f, 0.1f);
    Frames(1);
    // Capturing begins after the first starts were logged, so the "Starting RepeatingHost1"
    // checked at the end can only come from the restart.
    LogCapture log;
    TimeHelper::StopRepeating(f);
    Frames(1);
    EXPECT_TRUE(log.Contains("Stopping RepeatingHost1"));
    EXPECT_TRUE(log.Contains("Stopping RepeatingHost2"));
    EXPECT_EQ(log.Count("Stopping RepeatingHost"), 2);
    RunSeconds(0.5);
    // The slots ran for about two frames, 0.033 s, before the stop took effect, less than their
    // 0.1 s delay.
    EXPECT_EQ(n, 0);
    // The freed slots are taken again, lowest first.
    TimeHelper::StartRepeating(f, 0.1f, 0.1f);
    Frames(1);
    EXPECT_TRUE(log.Contains("Starting RepeatingHost1"));
}

TEST_F(TimeHelperTest, AStopQueuedWithTheStartInOnePassFreesNothing) {
    int n = 0;
    Action f([&] { ++n; });
    TimeHelper::StartRepeating(f, 0.f, 0.1f);
    // Both requests wait for the same pass, and the stop finds no slot holding f yet, so the
    // repetition goes on. A caller that wants to stop it must let a frame pass after the start.
    TimeHelper::StopRepeating(f);
    RunSeconds(0.3);
    EXPECT_GT(n, 0);
}

TEST_F(TimeHelperTest, HandOverFromAnotherThreadRunsEachCallbackOnceOnTheMainThread) {
    const auto mainId = std::this_thread::get_id();
    std::atomic<int> onMain{0}, elsewhere{0};
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < 2000; ++i) {
            // Alternates between the plain overload and the one carrying an argument, 1000 calls
            // each, so both share the hand-over under load.
            if (i % 2) {
                TimeHelper::CallFromMainThread(Action([&] {
                    (std::this_thread::get_id() == mainId ? onMain : elsewhere)++;
                }));
            } else {
                TimeHelper::CallFromMainThread<int>(engine::Delegate<void(int)>([&](int v) {
                                                        if (v >= 0) (std::this_thread::get_id() == mainId ? onMain : elsewhere)++;
                                                    }),
                                                    i);
            }
        }
        done = true;
    });
    while (!done) Frames(1);
    producer.join();
    // The last callbacks may arrive after the loop's final pass but before done is seen; this
    // frame delivers them.
    Frames(1);
    EXPECT_EQ(onMain.load(), 2000);
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST_F(TimeHelperTest, RepeatingRealTimeEntryCatchesUpOneCallAFrame) {
    int n = 0;
    // Due at clock reading 0 with period 0.1 while the clock is at ~0.017: due now, then at
    // 0.1, 0.2, ... one call per frame at most.
    auto h = TimeHelper::CallFromMainThreadRepeat(Action([&] { ++n; }), 0.f, 0.1f);
    Frames(1);
    EXPECT_EQ(n, 1);
    RunSeconds(1.0);
    // After the first call, about 1 s covers the due times 0.1 to 1.0, ten more, for eleven in
    // total. The bounds allow one either way for frame rounding.
    EXPECT_GE(n, 10);
    EXPECT_LE(n, 12);
    TimeHelper::RemoveRepeatCallback(h);
    int before = n;
    RunSeconds(0.5);
    EXPECT_EQ(n, before);
}

TEST_F(TimeHelperTest, ThreadPoolResultArrivesOnTheMainThreadInALaterPass) {
    const auto mainId = std::this_thread::get_id();
    std::atomic<bool> jobRan{false};
    std::thread::id jobThread;
    int result = 0;
    bool onMain = false;
    TimeHelper::RunInThreadPool<int>(
        [&] {
            jobThread = std::this_thread::get_id();
            // Set after jobThread, which is a plain variable: once the main thread sees this
            // atomic as true, it may read the id without a race.
            jobRan = true;
            return 42;
        },
        [&](int r) {
            result = r;
            onMain = std::this_thread::get_id() == mainId;
        });
    // Waits by sleeping instead of advancing frames, because a frame could already deliver the
    // result and spoil the check for 0 below.
    for (int i = 0; i < 200 && !jobRan; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(jobRan);
    EXPECT_NE(jobThread, mainId);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let the hand-over land
    EXPECT_EQ(result, 0);                                       // nothing is delivered outside a pass
    for (int i = 0; i < 100 && result == 0; ++i) Frames(1);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(onMain);
}

TEST_F(TimeHelperTest, CallWithTimeoutLetsOnlyTheFirstOutcomeThrough) {
    struct Case {
        // One value below and one above the 0.3 s limit, so each outcome gets to be first once.
        float workSeconds;
        bool expectDone, expectTimeout;
    } cases[] = {{0.1f, true, false}, {0.6f, false, true}};
    for (auto& c : cases) {
        int doneCalls = 0, timeoutCalls = 0;
        TimeHelper::CallWithTimeout(
            [&](Action finish) { TimeHelper::AddCallback(c.workSeconds, finish); }, 0.3f,
            Action([&] { ++doneCalls; }), Action([&] { ++timeoutCalls; }));
        // Runs past both moments. In the second row the timeout fires at 0.3 s and finish still
        // arrives at 0.6 s, where it must be ignored. It also lets the callbacks fire while the
        // counters they refer to exist.
        RunSeconds(1.0);
        EXPECT_EQ(doneCalls, c.expectDone ? 1 : 0) << c.workSeconds;
        EXPECT_EQ(timeoutCalls, c.expectTimeout ? 1 : 0) << c.workSeconds;
    }
}

// Never ends by itself, so it has to be removed, and the counter behind n must outlive it. One
// increment per resumed frame makes the count equal the frames it ran.
engine::Task CountFrames(int* n) {
    for (;;) {
        ++*n;
        co_await engine::NextFrame{};
    }
}

TEST_F(TimeHelperTest, TasksStartAtTheNextPassAndStopWhenRemoved) {
    int n = 0;
    auto t = TimeHelper::RunTask(CountFrames(&n));
    EXPECT_EQ(n, 0);
    Frames(3);
    EXPECT_EQ(n, 3);
    TimeHelper::RemoveTask(t);
    Frames(3);
    EXPECT_EQ(n, 3);

    int m = 0;
    auto u = TimeHelper::RunTask(CountFrames(&m));
    TimeHelper::RemoveTask(u); // started, then stopped, in the same pass
    Frames(3);
    // The removal doesn't cancel the pending start: the body runs up to its first co_await,
    // counting 1, and isn't resumed.
    EXPECT_EQ(m, 1);
}

TEST_F(TimeHelperTest, UpdateAndQuitHooks) {
    int updates = 0, quits = 0;
    TimeHelper::onUpdate.Add(Action([&] { ++updates; }));
    // Throws in each of the three frames; the counter must still reach 3, so the exception may
    // neither leave the frame nor cut off the other listener.
    TimeHelper::onUpdate.Add(Action([] { throw std::runtime_error("listener"); }));
    TimeHelper::onApplicationQuit.Add(Action([&] { ++quits; }));
    Frames(3);
    EXPECT_EQ(updates, 3);
    engine::World::Get().BroadcastApplicationQuit();
    EXPECT_EQ(quits, 1);
}

} // namespace
