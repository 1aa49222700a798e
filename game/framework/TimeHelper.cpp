/*
 * Runs deferred work in one pass per frame: one-shot and repeating callbacks, tasks and repeating
 * slots. The static methods change the lists in the shared TimerState, and Update acts on them
 * later in a fixed order. The two sync lists have a mutex, so other threads may add to them; the
 * rest has no lock and belongs to the thread that runs Update. Lists are copied or moved out
 * before their entries run, because a callback may schedule or remove work itself.
 */
#include "game/framework/TimeHelper.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/WorkerPool.h"
#include "game/util/UtilsCommon.h"

namespace drift {

engine::Event<> TimeHelper::onUpdate;
engine::Event<> TimeHelper::onApplicationQuit;

namespace {

// Refresh count under the same lock whenever items changes. Update tests count first and skips the
// mutex when it is 0, so a stale 0 would leave new entries waiting.
struct LockedList {
    std::mutex mutex;
    std::vector<std::shared_ptr<ActionHolder>> items;
    std::atomic<size_t> count{0}; // read without the lock by the pass
};

struct TimerState {
    std::vector<std::shared_ptr<ActionHolder>> m_callbacks;
    LockedList m_syncCallbacks;
    LockedList m_syncCallbacksRepeat;
    std::vector<std::shared_ptr<ActionHolder>> m_tempSyncCallbacksRepeat;
    std::vector<QueuedTaskRef> m_tasksToStart;
    std::vector<QueuedTaskRef> m_tasksToStop;
    std::vector<RepeatingRequest> m_repeatToStart;
    std::vector<engine::Action> m_repeatToStop;
    // An empty action marks a free slot; slot 2 pairs with the invoke named RepeatingHost2.
    std::array<engine::Action, TimeHelper::REPEATING_SLOTS> m_repeatingSlots;
};

// Built on first use, so work can be scheduled before a TimeHelper component exists.
TimerState& S() {
    static TimerState s;
    return s;
}

float Now() { return engine::Time::realtimeSinceStartup(); }

std::string SlotName(int i) { return "RepeatingHost" + std::to_string(i); }

} // namespace

void ActionHolder::Call() {
    if (action) engine::GuardedCall(action, kCallbackError);
}

bool ActionHolder::IsReady() const { return timeToExecute <= Now(); }

// With the clock at 10 and a delay of 2, the entry is due once the clock reads 12. The returned
// holder is the object in the list, so it can be passed to RemoveCallback; an empty callback
// queues nothing and gives null.
std::shared_ptr<ActionHolder> TimeHelper::AddCallback(float delay, engine::Action callback) {
    if (!callback) return nullptr;
    auto holder = std::make_shared<ActionHolder>(Now() + delay, 0.f, std::move(callback));
    S().m_callbacks.push_back(holder);
    return holder;
}

void TimeHelper::RemoveCallback(const std::shared_ptr<ActionHolder>& holder) { std::erase(S().m_callbacks, holder); }

// Drops every waiting entry with an equal action, while RemoveRepeatCallback drops only the first
// match.
void TimeHelper::RemoveCallback(const engine::Action& callback) {
    std::erase_if(S().m_callbacks, [&](const std::shared_ptr<ActionHolder>& h) { return h->action == callback; });
}

void TimeHelper::AppendSync(std::shared_ptr<ActionHolder> holder) {
    auto& list = S().m_syncCallbacks;
    std::lock_guard lock(list.mutex);
    list.items.push_back(std::move(holder));
    list.count = list.items.size();
}

// An execution time of 0 is already reached, so the entry runs in the pass that picks it up.
void TimeHelper::CallFromMainThread(engine::Action callback) {
    AppendSync(std::make_shared<ActionHolder>(0.f, 0.f, std::move(callback)));
}

// With a delay of 5, a request made at clock reading 3 waits about 2 seconds, while one made at 60
// is due in the next pass.
std::shared_ptr<ActionHolder> TimeHelper::CallFromMainThreadRepeat(engine::Action callback, float delay, float period) {
    // The delay is read as a clock reading, not as "now + delay".
    auto holder = std::make_shared<ActionHolder>(delay, period, std::move(callback));
    auto& list = S().m_syncCallbacksRepeat;
    std::lock_guard lock(list.mutex);
    list.items.push_back(holder);
    list.count = list.items.size();
    return holder;
}

void TimeHelper::RemoveRepeatCallback(const std::shared_ptr<ActionHolder>& holder) {
    auto& list = S().m_syncCallbacksRepeat;
    std::lock_guard lock(list.mutex);
    std::erase(list.items, holder);
    list.count = list.items.size();
}

void TimeHelper::RemoveRepeatCallback(const engine::Action& callback) {
    auto& list = S().m_syncCallbacksRepeat;
    std::lock_guard lock(list.mutex);
    auto it = std::find_if(list.items.begin(), list.items.end(),
                           [&](const std::shared_ptr<ActionHolder>& h) { return h->action == callback; });
    if (it != list.items.end()) list.items.erase(it);
    list.count = list.items.size();
}

// Whichever side comes first silences the other through the shared flags. Calling done does not
// remove the timer entry, which still fires later and finds fulfilled set. The flags are plain
// bools, so done must be called on the thread that runs Update.
void TimeHelper::CallWithTimeout(std::function<void(engine::Action done)> actionWithCallback, float timeout,
                                 engine::Action onDoneCallback, engine::Action timeoutCallback) {
    struct Flags {
        bool timedOut = false;
        bool fulfilled = false;
    };
    auto flags = std::make_shared<Flags>();
    AddCallback(timeout, engine::Action([flags, timeoutCallback] {
                    flags->timedOut = true;
                    if (!flags->fulfilled && timeoutCallback) timeoutCallback();
                }));
    engine::Action done([flags, onDoneCallback] {
        flags->fulfilled = true;
        if (!flags->timedOut && onDoneCallback) onDoneCallback();
    });
    if (actionWithCallback) actionWithCallback(done);
}

bool TimeHelper::QueueWork(std::function<void()> work) { return engine::WorkerPool::Shared().Queue(std::move(work)); }

void TimeHelper::LogPoolRefusal() { engine::Log::Error("Could not queue thread pool job"); }

// The task does not start here: the handle is filled in by the next Update. An invalid task gives
// null.
QueuedTaskRef TimeHelper::RunTask(engine::Task task) {
    if (!task.valid()) return nullptr;
    auto ref = std::make_shared<QueuedTask>();
    ref->task = std::move(task);
    S().m_tasksToStart.push_back(ref);
    return ref;
}

void TimeHelper::RemoveTask(const QueuedTaskRef& task) {
    if (task) S().m_tasksToStop.push_back(task);
}

void TimeHelper::StartRepeating(engine::Action callback, float startDelay, float repeatDelay) {
    S().m_repeatToStart.push_back({startDelay, repeatDelay, std::move(callback)});
}

void TimeHelper::StopRepeating(engine::Action callback) { S().m_repeatToStop.push_back(std::move(callback)); }

void TimeHelper::RepeatingHost(int slot) { UtilsCommon::SafeCall(S().m_repeatingSlots[size_t(slot)]); }

void TimeHelper::Update() {
    auto& s = S();

    // 1. Work handed over by other threads joins the one-shot list.
    if (s.m_syncCallbacks.count.load() != 0) {
        // The lock covers only the transfer. Callbacks run after its release, so they can call
        // CallFromMainThread without blocking on this mutex.
        std::lock_guard lock(s.m_syncCallbacks.mutex);
        s.m_callbacks.insert(s.m_callbacks.end(), s.m_syncCallbacks.items.begin(), s.m_syncCallbacks.items.end());
        s.m_syncCallbacks.items.clear();
        s.m_syncCallbacks.count = 0;
    }

    // 2. Due one-shot entries, on a copy: entries added by a callback wait for the next pass.
    if (!s.m_callbacks.empty()) {
        auto copy = s.m_callbacks;
        for (auto& h : copy) {
            if (!h->IsReady()) continue;
            auto it = std::find(s.m_callbacks.begin(), s.m_callbacks.end(), h);
            if (it == s.m_callbacks.end()) continue; // removed by an earlier callback of this pass
            // Erased before the call, so the entry runs once and its callback may freely change
            // the list; the copy keeps the holder alive.
            s.m_callbacks.erase(it);
            h->Call();
        }
    }

    // 3. Repeating real-time entries: at most one call each per frame.
    s.m_tempSyncCallbacksRepeat.clear();
    if (s.m_syncCallbacksRepeat.count.load() != 0) {
        std::lock_guard lock(s.m_syncCallbacksRepeat.mutex);
        // Copying lets callbacks run without the lock, so one may remove itself or add others. A
        // removal made during the loop counts from the next pass, since this one walks the copy.
        s.m_tempSyncCallbacksRepeat.assign(s.m_syncCallbacksRepeat.items.begin(), s.m_syncCallbacksRepeat.items.end());
    }
    for (auto& h : s.m_tempSyncCallbacksRepeat) {
        if (!h->IsReady()) continue;
        h->Call();
        h->IncreaseExecuteTimeByPeriod();
    }

    // 4, 5. Tasks: starts, then stops, so one queued for both is started and stopped.
    if (!s.m_tasksToStart.empty()) {
        auto start = std::move(s.m_tasksToStart);
        s.m_tasksToStart.clear();
        for (auto& t : start)
            if (t->task.valid()) {
                engine::Task task = std::move(t->task);
                t->handle = StartTask(std::move(task));
            }
    }
    if (!s.m_tasksToStop.empty()) {
        auto stop = std::move(s.m_tasksToStop);
        s.m_tasksToStop.clear();
        for (auto& t : stop) {
            t->handle.Stop();
            t->task = engine::Task{};
        }
    }

    // 6. Repeating slots on game time.
    ProcessRepeatingSlots();

    // 7.
    onUpdate.Raise();
}

// Stops come before starts, so a slot freed here can be taken in the same pass. A stop clears each
// occupied slot that holds an equal action.
void TimeHelper::ProcessRepeatingSlots() {
    auto& s = S();
    if (!s.m_repeatToStop.empty()) {
        auto stop = std::move(s.m_repeatToStop);
        s.m_repeatToStop.clear();
        for (auto& cb : stop)
            for (int i = 0; i < REPEATING_SLOTS; ++i)
                if (s.m_repeatingSlots[size_t(i)] && s.m_repeatingSlots[size_t(i)] == cb) {
                    engine::Log::Info("Stopping RepeatingHost" + std::to_string(i));
                    CancelInvoke(SlotName(i));
                    s.m_repeatingSlots[size_t(i)] = nullptr;
                }
    }
    if (s.m_repeatToStart.empty()) return;
    // A non-zero count guarantees that the search for an empty slot below ends inside the array.
    // With slots 0 and 2 taken it is 3, and the next two requests get slots 1 and 3.
    int freeSlots = 0;
    for (auto& slot : s.m_repeatingSlots)
        if (!slot) ++freeSlots;
    auto start = std::move(s.m_repeatToStart);
    s.m_repeatToStart.clear();
    for (auto& req : start) {
        // The request list was already moved out, so this request and those after it are dropped,
        // not retried.
        if (freeSlots == 0) {
            engine::Log::Error("Trying to start InvokeRepeating with no free slots for it");
            break;
        }
        int i = 0;
        while (s.m_repeatingSlots[size_t(i)]) ++i;
        engine::Log::Info("Starting RepeatingHost" + std::to_string(i));
        // The invoke carries only the slot number; RepeatingHost looks up the action at call time.
        InvokeRepeating(SlotName(i), [this, i] { RepeatingHost(i); }, req.startDelay, req.repeatDelay);
        s.m_repeatingSlots[size_t(i)] = req.action;
        --freeSlots;
    }
}

void TimeHelper::OnApplicationQuit() { onApplicationQuit.Raise(); }

// Clears queues and slots, but does not stop tasks that were already started.
void TimeHelper::ResetForTests() {
    auto& s = S();
    s.m_callbacks.clear();
    {
        std::lock_guard lock(s.m_syncCallbacks.mutex);
        s.m_syncCallbacks.items.clear();
        s.m_syncCallbacks.count = 0;
    }
    {
        std::lock_guard lock(s.m_syncCallbacksRepeat.mutex);
        s.m_syncCallbacksRepeat.items.clear();
        s.m_syncCallbacksRepeat.count = 0;
    }
    s.m_tempSyncCallbacksRepeat.clear();
    s.m_tasksToStart.clear();
    s.m_tasksToStop.clear();
    s.m_repeatToStart.clear();
    s.m_repeatToStop.clear();
    for (auto& slot : s.m_repeatingSlots) slot = nullptr;
    onUpdate.Clear();
    onApplicationQuit.Clear();
}

void TimeHelper::Register() {
    engine::ComponentRegistry::Get().Add<TimeHelper>("TimeHelper");
}

} // namespace drift
