#pragma once
#include "game/app/states/BaseState.h"

namespace drift {

// The top of the state tree. It is never meant to stay current.
class RootState : public BaseState {
public:
    static void Register();
    void OnUpdate() override;
};

} // namespace drift
