#pragma once
#include "engine/core/Delegate.h"
#include "engine/core/Error.h"

namespace drift {

// One timed callback of the timer service, timed on the real-time clock. Shared by reference
// between the service's lists and the caller that may cancel it.
class ActionHolder {
public:
    ActionHolder() = default;
    ActionHolder(float due, float period, engine::Action a) : periodToExecute(period), timeToExecute(due), action(std::move(a)) {}
    virtual ~ActionHolder() = default;

    float periodToExecute = 0;
    float timeToExecute = 0;
    engine::Action action;

    // Runs the callback; an error it throws is logged and goes no further.
    virtual void Call();
    bool IsReady() const;
    void IncreaseExecuteTimeByPeriod() { timeToExecute += periodToExecute; }

protected:
    static constexpr const char* kCallbackError = "Exception in delayed callback: ";
};

template <class T> class ActionHolderWParam : public ActionHolder {
public:
    ActionHolderWParam(float due, engine::Delegate<void(T)> a, T p)
        : ActionHolder(due, 0, {}), actionWParam(std::move(a)), param(std::move(p)) {}

    engine::Delegate<void(T)> actionWParam;
    T param;

    void Call() override {
        if (actionWParam) engine::GuardedCall([&] { actionWParam(param); }, kCallbackError);
    }
};

struct RepeatingRequest {
    float startDelay = 0;
    float repeatDelay = 0;
    engine::Action action;
};

} // namespace drift
