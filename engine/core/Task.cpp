/*
 * Runs started tasks: Start resumes one at once, and its awaits store a resume point and a wait in
 * the TaskState named by t_current. ResumeFrame and ResumeFixedStep later resume the states whose
 * wait is over. Tasks awaiting each other share the outermost one's state, and a finished inner
 * task hands control back to its awaiter. Stop requests only set flags; Sweep drops finished
 * states, and their coroutine frames with them, once no resumption is under way.
 */
#include "engine/core/Task.h"

#include "engine/core/Component.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
thread_local TaskState* t_current = nullptr;
}

namespace detail {
TaskState* CurrentTask() { return t_current; }

void SuspendOn(coro::coroutine_handle<> h, TaskState::Wait wait, double until, std::function<bool()> pred) {
    TaskState* s = t_current;
    if (!s) throw Error("A task awaited outside a started task: start it with StartTask");
    // This may be the handle of an inner awaited task, so Resume continues the innermost
    // coroutine, not the root.
    s->resumePoint = h;
    s->wait = wait;
    // NextFrame needs a later frame than this one: a wait begun in frame 10 ends in frame 11 at
    // the earliest.
    s->frame = Time::frameCount();
    s->until = until;
    s->predicate = std::move(pred);
}
} // namespace detail

void WaitForSeconds::await_suspend(coro::coroutine_handle<> h) {
    detail::SuspendOn(h, TaskState::Wait::GameTime, Time::timeAsDouble() + seconds);
}

void WaitForSecondsRealtime::await_suspend(coro::coroutine_handle<> h) {
    detail::SuspendOn(h, TaskState::Wait::RealTime, Time::realtimeAsDouble() + seconds);
}

#if ENGINE_CORO_SYMMETRIC_TRANSFER
coro::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;
    if (p.root) p.root->finished = true;
    return coro::noop_coroutine();
}
#else
void Task::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    // While runningInline is set, Task::await_suspend is still on the stack and returns false for
    // a finished task, which continues the awaiting one. Resuming it here as well would run it
    // twice.
    if (p.continuation) {
        // Nothing may touch this frame after the resume: the awaiting task may destroy it.
        if (!p.runningInline) p.continuation.resume();
        return;
    }
    if (p.root) p.root->finished = true;
}
#endif

bool TaskHandle::IsDone() const {
    auto s = m_state.lock();
    // A state already dropped by the scheduler counts as done.
    return !s || s->finished;
}

void TaskHandle::Stop() {
    if (auto s = m_state.lock()) s->stopRequested = true;
}

TaskHandle TaskScheduler::Start(Task task, Component* owner) {
    if (!task.valid() || task.done()) return {};
    auto s = std::make_shared<TaskState>();
    s->root = std::move(task);
    s->root.handle().promise().root = s.get();
    s->resumePoint = s->root.handle();
    s->owner = owner;
    if (owner) s->ownerLife = owner->lifeBlock();
    // Listed before its first run, so a StopAllFor called from the task's own body finds it.
    m_tasks.push_back(s);
    TaskHandle handle(s);
    Resume(s);
    return handle;
}

bool TaskScheduler::OwnerGone(const TaskState& s) const {
    if (!s.owner) return false;
    // Must come first: owner is a raw pointer and dangles once the object is gone.
    if (!s.ownerLife->alive) return true;
    return !s.owner->gameObject() || !s.owner->gameObject()->activeInHierarchy();
}

void TaskScheduler::Resume(const std::shared_ptr<TaskState>& s) {
    // Resuming a coroutine that is already executing is undefined behaviour.
    if (s->finished || s->running) return;
    if (s->stopRequested || OwnerGone(*s)) {
        s->finished = true;
        return;
    }
    // Saved and restored because a task may start another from its body, which nests Resume.
    TaskState* prev = t_current;
    t_current = s.get();
    s->running = true;
    s->wait = TaskState::Wait::Running;
    ++m_depth;
    s->resumePoint.resume();
    --m_depth;
    s->running = false;
    t_current = prev;
    if (s->root.done()) {
        s->finished = true;
        // Only errors that escaped the root arrive here; an inner task's error is rethrown in its
        // awaiter first.
        if (auto err = s->root.handle().promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (...) {
                LogCurrentException("Task failed: ");
            }
        }
    }
}

void TaskScheduler::ResumeFixedStep() {
    // Tasks started during the pass land behind n and are left for a later one. Each state is
    // copied out of the list because such a start may reallocate it.
    size_t n = m_tasks.size();
    for (size_t i = 0; i < n; ++i) {
        auto s = m_tasks[i];
        if (!s->finished && s->wait == TaskState::Wait::FixedStep) Resume(s);
    }
    Sweep();
}

void TaskScheduler::ResumeFrame() {
    size_t n = m_tasks.size();
    long frame = Time::frameCount();
    for (size_t i = 0; i < n; ++i) {
        auto s = m_tasks[i];
        if (s->finished || s->running) continue;
        bool ready = false;
        switch (s->wait) {
        case TaskState::Wait::Frame: ready = frame > s->frame; break;
        // The small tolerance absorbs rounding in summed frame times, which could otherwise cost
        // an extra frame.
        case TaskState::Wait::GameTime: ready = Time::timeAsDouble() >= s->until - 1e-9; break;
        case TaskState::Wait::RealTime: ready = Time::realtimeAsDouble() >= s->until - 1e-9; break;
        case TaskState::Wait::Predicate:
            try {
                ready = !s->predicate || s->predicate();
            } catch (...) {
                LogCurrentException("Task wait condition failed: ");
                s->finished = true;
            }
            break;
        default: break;
        }
        // Checked after the predicate, which may itself stop the task or destroy its owner.
        if (s->stopRequested || OwnerGone(*s)) {
            s->finished = true;
            continue;
        }
        if (ready) Resume(s);
    }
    Sweep();
}

void TaskScheduler::StopAllFor(const Component* owner) {
    for (auto& s : m_tasks)
        if (s->owner == owner) s->stopRequested = true;
    // A running task, such as one stopping its own owner's tasks, goes on to its next wait; Sweep
    // finishes it later.
    for (auto& s : m_tasks)
        if (s->owner == owner && !s->running) s->finished = true;
}

void TaskScheduler::Sweep() {
    if (m_depth > 0) return;
    // A stopped task's frame is destroyed here, never from inside its own resumption, and only
    // after the list is settled: a frame's destructors may stop or start other tasks.
    bool anyDone = false;
    for (auto& s : m_tasks) {
        if (!s->finished && s->stopRequested && !s->running) s->finished = true;
        anyDone |= s->finished && !s->running;
    }
    if (!anyDone) return; // most frames: nothing to drop, nothing to allocate
    std::vector<std::shared_ptr<TaskState>> keep, dead;
    keep.reserve(m_tasks.size());
    for (auto& s : m_tasks) {
        if (!s->finished && s->stopRequested && !s->running) s->finished = true;
        (s->finished && !s->running ? dead : keep).push_back(std::move(s));
    }
    m_tasks = std::move(keep);
    dead.clear();
}

void TaskScheduler::Clear() {
    // Moved out first, so frame destructors that call the scheduler meet an empty list.
    auto tasks = std::move(m_tasks);
    m_tasks.clear();
    for (auto& s : tasks) s->finished = true;
    tasks.clear();
}

} // namespace engine
