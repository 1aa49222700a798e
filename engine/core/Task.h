#pragma once
#include "engine/core/Coroutine.h"
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;
struct TaskState;

// A resumable task (C++20 coroutine). It does nothing until started on a component
// (Component::StartTask) or awaited by another task; started, it runs at once up to its first wait,
// then resumes at the frame boundaries its awaits name. It ends with its owner's object
// (destroyed or deactivated). Awaitable: NextFrame, NextFixedStep, WaitForSeconds (game time, stands
// still at time scale 0), WaitForSecondsRealtime, WaitUntil, another Task, a TaskHandle, an
// AsyncOperation.
class [[nodiscard]] Task {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
#if ENGINE_CORO_SYMMETRIC_TRANSFER
        coro::coroutine_handle<> await_suspend(Handle h) noexcept;
#else
        void await_suspend(Handle h) noexcept;
#endif
        void await_resume() noexcept {}
    };

    struct promise_type {
        coro::coroutine_handle<> continuation;
        std::exception_ptr error;
        TaskState* root = nullptr; // set on the outermost task only
#if !ENGINE_CORO_SYMMETRIC_TRANSFER
        bool runningInline = false; // started by its awaiter, which goes on by itself if this ends at once
#endif

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    explicit Task(Handle h) : m_h(h) {}
    Task(Task&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (m_h) m_h.destroy();
            m_h = std::exchange(o.m_h, {});
        }
        return *this;
    }
    ~Task() {
        if (m_h) m_h.destroy();
    }

    bool valid() const { return static_cast<bool>(m_h); }
    bool done() const { return !m_h || m_h.done(); }
    Handle handle() const { return m_h; }

    // Awaiting a task runs it inside the awaiting one and continues when it is done;
    // an error escaping it is rethrown in the awaiting task.
    bool await_ready() const noexcept { return !m_h || m_h.done(); }
#if ENGINE_CORO_SYMMETRIC_TRANSFER
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<> awaiting) noexcept {
        m_h.promise().continuation = awaiting;
        return m_h;
    }
#else
    bool await_suspend(coro::coroutine_handle<> awaiting) noexcept {
        auto& p = m_h.promise();
        p.continuation = awaiting;
        p.runningInline = true;
        m_h.resume();
        p.runningInline = false;
        return !m_h.done(); // finished already: the awaiting task goes on without suspending
    }
#endif
    void await_resume() {
        if (m_h && m_h.promise().error) std::rethrow_exception(m_h.promise().error);
    }

private:
    Handle m_h;
};

// What a started task is waiting for; owned by the scheduler.
struct TaskState {
    enum class Wait { Running, Frame, FixedStep, GameTime, RealTime, Predicate };
    Task root;
    coro::coroutine_handle<> resumePoint;
    Wait wait = Wait::Running;
    long frame = 0;
    double until = 0;
    std::function<bool()> predicate;
    Component* owner = nullptr;
    std::shared_ptr<LifeBlock> ownerLife;
    bool finished = false;
    bool stopRequested = false;
    bool running = false;
};

// A weak handle to a started task.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<TaskState> s) : m_state(std::move(s)) {}
    bool IsDone() const;
    void Stop();
    bool operator==(const TaskHandle& o) const { return !m_state.owner_before(o.m_state) && !o.m_state.owner_before(m_state); }
    explicit operator bool() const { return !m_state.expired(); }
    std::shared_ptr<TaskState> lock() const { return m_state.lock(); }

private:
    std::weak_ptr<TaskState> m_state;
};

// Long operations (scene loads, requests) that tasks wait for.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
    bool failed = false; // done, but what it was for did not happen (a scene that could not be built)
};

namespace detail {
TaskState* CurrentTask();
void SuspendOn(coro::coroutine_handle<> h, TaskState::Wait wait, double until = 0, std::function<bool()> pred = {});
} // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h) { detail::SuspendOn(h, TaskState::Wait::Frame); }
    void await_resume() const noexcept {}
};

struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h) { detail::SuspendOn(h, TaskState::Wait::FixedStep); }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(coro::coroutine_handle<> h) { detail::SuspendOn(h, TaskState::Wait::Predicate, 0, predicate); }
    void await_resume() const noexcept {}
};

inline WaitUntil operator co_await(TaskHandle t) {
    return WaitUntil{[t] { return t.IsDone(); }};
}
inline WaitUntil operator co_await(std::shared_ptr<AsyncOperation> op) {
    return WaitUntil{[op] { return !op || op->isDone; }};
}

// Runs the started tasks; one per world.
class TaskScheduler {
public:
    TaskHandle Start(Task task, Component* owner);
    void StopAllFor(const Component* owner);
    void ResumeFixedStep();
    void ResumeFrame();
    void Clear();
    size_t Count() const { return m_tasks.size(); }

private:
    void Resume(const std::shared_ptr<TaskState>& s);
    bool OwnerGone(const TaskState& s) const;
    void Sweep();

    std::vector<std::shared_ptr<TaskState>> m_tasks;
    int m_depth = 0;
};

} // namespace engine
