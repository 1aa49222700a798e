#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/framework/ActionHolder.h"

namespace drift {

// A task handed to the timer service: started at its next pass, owned by the service's component.
struct QueuedTask {
    engine::Task task;
    engine::TaskHandle handle;
    bool IsDone() const { return !task.valid() && handle.IsDone(); }
};
using QueuedTaskRef = std::shared_ptr<QueuedTask>;

// The game's timer and main-thread dispatch service. The interface is static so any code can
// schedule work; the one TimeHelper component on the persistent start-scene object does the work,
// one pass per frame (see Update for the order).
class TimeHelper : public engine::Component {
public:
    static void Register();
    static constexpr int REPEATING_SLOTS = 5;

    static std::shared_ptr<ActionHolder> AddCallback(float delay, engine::Action callback);
    static void RemoveCallback(const std::shared_ptr<ActionHolder>& holder);
    static void RemoveCallback(const engine::Action& callback);

    // Any thread.
    static void CallFromMainThread(engine::Action callback);
    template <class T> static void CallFromMainThread(engine::Delegate<void(T)> callback, T param) {
        AppendSync(std::make_shared<ActionHolderWParam<T>>(0.f, std::move(callback), std::move(param)));
    }
    static std::shared_ptr<ActionHolder> CallFromMainThreadRepeat(engine::Action callback, float delay, float period);
    static void RemoveRepeatCallback(const std::shared_ptr<ActionHolder>& holder);
    static void RemoveRepeatCallback(const engine::Action& callback);

    static void CallWithTimeout(std::function<void(engine::Action done)> actionWithCallback, float timeout,
                                engine::Action onDoneCallback, engine::Action timeoutCallback);

    // `job` runs on a worker thread; `callback` gets its result on the main thread in a later pass.
    template <class T> static void RunInThreadPool(std::function<T()> job, std::function<void(T)> callback) {
        if (!job) return;
        auto work = [job = std::move(job), callback = std::move(callback)] {
            T result = job();
            CallFromMainThread<T>(engine::Delegate<void(T)>([callback](T r) {
                                      if (callback) callback(std::move(r));
                                  }),
                                  std::move(result));
        };
        if (!QueueWork(std::move(work))) LogPoolRefusal();
    }

    static QueuedTaskRef RunTask(engine::Task task);
    static void RemoveTask(const QueuedTaskRef& task);

    static void StartRepeating(engine::Action callback, float startDelay, float repeatDelay);
    static void StopRepeating(engine::Action callback);

    static engine::Event<> onUpdate;
    static engine::Event<> onApplicationQuit;

    void Update() override;
    void OnApplicationQuit() override;

    // Test support: empties every list and slot.
    static void ResetForTests();

private:
    static void AppendSync(std::shared_ptr<ActionHolder> holder);
    static bool QueueWork(std::function<void()> work);
    static void LogPoolRefusal();
    void RepeatingHost(int slot);
    void ProcessRepeatingSlots();
};

} // namespace drift
