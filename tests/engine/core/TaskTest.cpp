// Resumable tasks: where each awaitable resumes, and how a task ends with its owner.
#include "engine/core/Task.h"

#include "CoreFixture.h"
#include "engine/core/Error.h"

#include <memory>
#include <stdexcept>

namespace {

using coretest::Recorder;
using engine::GameObject;
using engine::Task;
using engine::Time;

class TaskTest : public coretest::CoreTest {};

// Adds nothing to Component; it gives tasks and timers an owner that can be destroyed or
// deactivated.
class Host : public engine::Component {};

// Sets a flag when the coroutine frame that holds it is destroyed.
struct FrameGuard {
    // Points at a flag of the test, which must outlive the coroutine frame because the destructor
    // writes to it.
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// Counts completions instead of setting a flag, so a wait that resumed the task twice would show
// as 2. The counter must outlive the task.
template <class Wait> Task After(Wait wait, int* done) {
    co_await wait;
    ++*done;
}

// The loop has no way out, so the guard's destructor can run only when the frame is destroyed from
// outside. The tick comes before the wait, so starting the task already counts one.
Task Forever(int* ticks, bool* frameGone) {
    FrameGuard guard{frameGone};
    for (;;) {
        ++*ticks;
        co_await engine::NextFrame{};
    }
}

// Records waits + 1 frame numbers: one when the task starts and one after each resume.
Task RecordFrames(std::vector<long>* out, int waits) {
    for (int i = 0; i < waits; ++i) {
        out->push_back(Time::frameCount());
        co_await engine::NextFrame{};
    }
    out->push_back(Time::frameCount());
}

TEST_F(TaskTest, GameSecondsFollowTheTimeScaleRealSecondsDoNot) {
    struct Case {
        float scale;
        long gameFrame; // when a one-second game-time wait ends; -1: never
    };
    // One game second takes 60 frames at scale 1 and 120 at scale 0.5, so the 200 frames run below
    // cover both with room to spare.
    for (Case c : {Case{1.f, 60}, Case{0.5f, 120}, Case{0.f, -1}}) {
        SCOPED_TRACE(c.scale);
        // Ends whatever the previous case left running. At scale 0 the game-time task is still
        // waiting and holds a pointer to a local of that round.
        engine::World::Get().Clear();
        // Frame numbers must start from zero again, since the expected values are compared with
        // the absolute frame count.
        Time::Reset();
        Time::setTimeScale(c.scale);
        Host* h = Make("H")->AddComponent<Host>();
        int game = 0, real = 0;
        long gameAt = -1, realAt = -1;
        h->StartTask(After(engine::WaitForSeconds{1}, &game));
        h->StartTask(After(engine::WaitForSecondsRealtime{1}, &real));
        for (int i = 0; i < 200; ++i) {
            Frame();
            // Only the first frame that sees the wait finished is kept.
            if (game && gameAt < 0) gameAt = Time::frameCount();
            if (real && realAt < 0) realAt = Time::frameCount();
        }
        EXPECT_NEAR(realAt, 60, 1);
        if (c.gameFrame < 0)
            EXPECT_EQ(gameAt, -1);
        else
            EXPECT_NEAR(gameAt, c.gameFrame, 1);
    }
    // The frozen wait carries on once time runs again.
    engine::World::Get().Clear();
    Time::setTimeScale(0);
    int game = 0;
    Host* h = Make("H2")->AddComponent<Host>();
    h->StartTask(After(engine::WaitForSeconds{1}, &game));
    Frame(100);
    Time::setTimeScale(1);
    // The 100 frozen frames must not count: 55 frames are about 0.92 s, still short of the second,
    // and 10 more make about 1.08 s.
    Frame(55);
    EXPECT_EQ(game, 0);
    Frame(10);
    EXPECT_EQ(game, 1);
}

TEST_F(TaskTest, NextFrameResumesOnTheFollowingFrameWhereverTheTaskStarted) {
    Recorder* r = Make("R")->AddComponent<Recorder>("r", nullptr, false);
    Frame(2);
    std::vector<long> outside, inUpdate;
    r->StartTask(RecordFrames(&outside, 2)); // between frames 2 and 3: runs at once
    int calls = 0;
    r->onUpdate = [&](Recorder& self) {
        // Tasks are resumed after Update in the same frame, so one started here is already waiting
        // when frame 3 gets to that point. It must be left alone until frame 4.
        if (calls++ == 0) self.StartTask(RecordFrames(&inUpdate, 2)); // in frame 3's Update
    };
    Frame(3);
    EXPECT_EQ(outside, (std::vector<long>{2, 3, 4}));
    EXPECT_EQ(inUpdate, (std::vector<long>{3, 4, 5})) << "not resumed again in the frame it waited in";
}

// Reads the flag straight after resuming, with no further wait, so it tells in which part of the
// frame the task was resumed.
Task AfterFixedStep(bool* inStep, int* steps) {
    co_await engine::NextFixedStep{};
    *inStep = Time::inFixedTimeStep();
    ++*steps;
}

TEST_F(TaskTest, NextFixedStepResumesInsideTheFixedStep) {
    Host* h = Make("H")->AddComponent<Host>();
    bool inStep = false;
    int steps = 0;
    h->StartTask(AfterFixedStep(&inStep, &steps));
    Frame(); // 1/60 s: no fixed step yet
    EXPECT_EQ(steps, 0);
    // Two frames add up to 1/30 s, enough for the first fixed step.
    Frame();
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(inStep);
}

Task Child(std::vector<std::string>* log) {
    log->push_back("child start@" + std::to_string(Time::frameCount()));
    co_await engine::NextFrame{};
    log->push_back("child middle@" + std::to_string(Time::frameCount()));
    co_await engine::NextFrame{};
    log->push_back("child end@" + std::to_string(Time::frameCount()));
}

// Awaiting a child runs it at once, up to its first wait, so both starts carry the same frame
// number. The parent goes on in the very frame the child ends.
Task Parent(std::vector<std::string>* log) {
    log->push_back("parent start@" + std::to_string(Time::frameCount()));
    co_await Child(log);
    log->push_back("parent after@" + std::to_string(Time::frameCount()));
}

Task FailingChild() {
    co_await engine::NextFrame{};
    throw engine::Error("child failed");
}

Task CatchingParent(std::string* caught) {
    try {
        // The child throws only after its first wait, so the error has to travel from a later
        // resume into this try block.
        co_await FailingChild();
    } catch (const engine::Error& e) {
        *caught = e.what();
    }
}

// Unlike awaiting a child directly, this waits for a task that was started on its own and is known
// only by its handle.
Task AwaitHandle(engine::TaskHandle other, long* resumedAt) {
    co_await other;
    *resumedAt = Time::frameCount();
}

TEST_F(TaskTest, AwaitingAnotherTaskContinuesTheAwaiterWhenItEnds) {
    Host* h = Make("H")->AddComponent<Host>();
    std::vector<std::string> log;
    engine::TaskHandle parent = h->StartTask(Parent(&log));
    // The child's two waits end in frame 2; the third frame would reveal a task resumed once too
    // often.
    Frame(3);
    EXPECT_EQ(log, (std::vector<std::string>{"parent start@0", "child start@0", "child middle@1",
                                             "child end@2", "parent after@2"}));
    EXPECT_TRUE(parent.IsDone());

    std::string caught;
    h->StartTask(CatchingParent(&caught));
    Frame();
    EXPECT_EQ(caught, "child failed") << "an error escaping the child is rethrown in the parent";
    EXPECT_EQ(ErrorsContaining("child failed"), 0) << "caught, so not logged";

    std::vector<long> frames;
    long resumedAt = -1;
    engine::TaskHandle recorder = h->StartTask(RecordFrames(&frames, 2));
    h->StartTask(AwaitHandle(recorder, &resumedAt));
    Frame(4);
    ASSERT_EQ(frames.size(), 3u);
    // The awaiter resumes in the same frame in which the recorder made its last entry and ended.
    EXPECT_EQ(resumedAt, frames.back());
}

TEST_F(TaskTest, TaskEndsWithItsOwner) {
    enum class End { Destroy, DestroyImmediate, DestroyComponent, Deactivate, DeactivateParent };
    struct Case {
        const char* what;
        End end;
        int maxTicksAfter; // a deferred destroy lets the task run until that frame ends
    };
    const Case cases[] = {
        {"Destroy", End::Destroy, 1},
        {"DestroyImmediate", End::DestroyImmediate, 0},
        {"Destroy(component)", End::DestroyComponent, 1},
        {"SetActive(false)", End::Deactivate, 0},
        {"parent SetActive(false)", End::DeactivateParent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty world, so no object or task of the case before can tick
        // along.
        engine::World::Get().Clear();
        GameObject* parent = Make("Parent");
        GameObject* go = Make("Owner", parent->transform());
        Host* h = go->AddComponent<Host>();
        int ticks = 0;
        bool frameGone = false;
        engine::TaskHandle handle = h->StartTask(Forever(&ticks, &frameGone));
        Frame(3);
        // One tick when the task was started and one in each of the 3 frames.
        EXPECT_EQ(ticks, 4);
        switch (c.end) {
        case End::Destroy:
            // Called between frames, so the object lasts until the end of the next one and the
            // task may tick once more: 5 - 4 = 1, the limit given for this case.
            engine::Destroy(go);
            break;
        case End::DestroyImmediate:
            engine::World::Get().DestroyImmediate(go);
            break;
        case End::DestroyComponent:
            engine::Destroy(h);
            break;
        case End::Deactivate:
            go->SetActive(false);
            break;
        case End::DeactivateParent:
            parent->SetActive(false);
            break;
        }
        Frame(3);
        EXPECT_LE(ticks - 4, c.maxTicksAfter);
        EXPECT_TRUE(handle.IsDone());
        EXPECT_TRUE(frameGone) << "the coroutine frame is released";
        if (c.end == End::Deactivate || c.end == End::DeactivateParent) {
            int before = ticks;
            // Both objects are switched on whichever of them was off, so the owner is active in
            // the hierarchy again and only the ended task can explain a standing counter.
            go->SetActive(true);
            parent->SetActive(true);
            Frame(2);
            EXPECT_EQ(ticks, before) << "reactivation does not revive the task";
        }
    }
}

// With atOnce set, the error is thrown before the first wait and so while StartTask is still
// running; otherwise it comes out of a resume in the next frame.
Task Boom(bool atOnce) {
    if (atOnce) throw std::runtime_error("boom at start");
    co_await engine::NextFrame{};
    throw std::runtime_error("boom in task");
}

TEST_F(TaskTest, AFailingTaskIsLoggedAndTheFrameGoesOn) {
    Host* h = Make("H")->AddComponent<Host>();
    Recorder* thrower = Make("Thrower")->AddComponent<Recorder>("t", nullptr, false);
    thrower->onUpdate = [](Recorder&) { throw engine::Error("update failed"); };
    coretest::Journal& j = journal;
    // Created after the throwing object, so its journal shows whether the frame gets past the
    // failed Update.
    Make("After")->AddComponent<Recorder>("a", &j);
    int ticks = 0;
    bool gone = false;
    h->StartTask(Forever(&ticks, &gone));
    engine::TaskHandle early = h->StartTask(Boom(true));
    // Either an empty handle or a finished one is accepted for a task that failed while starting.
    EXPECT_TRUE(early.IsDone() || !early);
    EXPECT_EQ(ErrorsContaining("boom at start"), 1) << AllErrors();
    h->StartTask(Boom(false));
    Frame(2);
    EXPECT_EQ(ErrorsContaining("boom in task"), 1) << AllErrors();
    EXPECT_EQ(ErrorsContaining("update failed"), 2) << "logged each frame";
    // One tick at the start plus one in each of the 2 frames.
    EXPECT_EQ(ticks, 3) << "the other task keeps running";
    EXPECT_NE(std::find(j.begin(), j.end(), "a.LateUpdate"), j.end()) << "later components still run";
    engine::World::Get().Clear(); // the running task's frame points at this test's locals
}

// The condition copies the pointer, not the value, so each check reads the caller's current flag.
Task UntilFlag(const bool* flag, long* resumedAt) {
    co_await engine::WaitUntil{[flag] { return *flag; }};
    *resumedAt = Time::frameCount();
}

Task AwaitOperation(std::shared_ptr<engine::AsyncOperation> op, long* resumedAt) {
    co_await op;
    *resumedAt = Time::frameCount();
}

TEST_F(TaskTest, WaitUntilAndAsyncOperationResumeInTheFrameTheyBecomeTrue) {
    Recorder* r = Make("R")->AddComponent<Recorder>("r", nullptr, false);
    bool flag = false;
    auto op = std::make_shared<engine::AsyncOperation>();
    long untilAt = -1, opAt = -1;
    r->StartTask(UntilFlag(&flag, &untilAt));
    r->StartTask(AwaitOperation(op, &opAt));
    // The two conditions come true in different frames, 4 and 6, so the results cannot be mixed
    // up.
    r->onUpdate = [&](Recorder&) {
        if (Time::frameCount() == 4) flag = true;
        if (Time::frameCount() == 6) op->isDone = true;
    };
    // Stops one frame short of the flag change, to show that the task is really waiting.
    Frame(3);
    EXPECT_EQ(untilAt, -1);
    Frame(4);
    EXPECT_EQ(untilAt, 4) << "tasks run after Update";
    EXPECT_EQ(opAt, 6);

    // Already true: the task goes straight on.
    long at = -1;
    r->StartTask(UntilFlag(&flag, &at));
    // Frame 7 is the last one run, and no frame follows the start, so the task must have passed
    // its wait inside StartTask.
    EXPECT_EQ(at, 7);
    r->StartTask(AwaitOperation(nullptr, &at));
    EXPECT_EQ(at, 7);
}

TEST_F(TaskTest, RepeatingTimerRunsOnGameTimeUntilCancelledByName) {
    Host* h = Make("H")->AddComponent<Host>();
    int ticks = 0, other = 0;
    // First due after 0.1 s and then every 0.25 s: 0.1, 0.35, 0.6, 0.85, 1.1, 1.35 and 1.6 s of
    // game time.
    h->InvokeRepeating(
        "tick", [&] { ++ticks; }, 0.1f, 0.25f);
    h->InvokeRepeating(
        "other", [&] { ++other; }, 0.1f, 0.25f);
    Frame(30); // 0.5 s: due at 0.1 and 0.35
    EXPECT_EQ(ticks, 2);
    Time::setTimeScale(0);
    Frame(60);
    EXPECT_EQ(ticks, 2) << "stands still at time scale 0";
    Time::setTimeScale(1);
    // The 60 frozen frames do not count, so 30 + 12 = 42 frames have passed, beyond the third due
    // time of 0.6 s.
    Frame(12); // 0.7 s
    EXPECT_EQ(ticks, 3);
    h->CancelInvoke("tick");
    EXPECT_FALSE(h->IsInvoking("tick"));
    EXPECT_TRUE(h->IsInvoking("other"));
    // Game time reaches 102 frames, or 1.7 s, by which the uncancelled timer has been due 7 times.
    Frame(60);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(other, 7);
}

// ENGINE BUG (World.cpp, RunTasksAndTimers): a timer whose owner is inactive is skipped without
// moving its due time, so a repeating timer fires once per frame on reactivation until it has caught
// up with every period it missed (ten fires in ten frames after ten seconds away).
TEST_F(TaskTest, RepeatingTimerDoesNotBurstAfterItsOwnerWasInactive) {
    GameObject* go = Make("H");
    Host* h = go->AddComponent<Host>();
    int ticks = 0;
    h->InvokeRepeating(
        "blink", [&] { ++ticks; }, 1.f, 1.f);
    // Half a period, so the timer has not fired before its owner is switched off for 600 frames,
    // or ten periods.
    Frame(30);
    go->SetActive(false);
    Frame(600);
    go->SetActive(true);
    Frame(20); // a third of a period
    EXPECT_LE(ticks, 1);
    engine::World::Get().Clear(); // the timer captures this test's locals
}

} // namespace
