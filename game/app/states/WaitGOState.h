#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/app/states/BaseState.h"

namespace drift {

// A popup state that stays on top until an object goes away.
class WaitGOState : public BaseState {
public:
    static void Register();
    engine::Ref<engine::GameObject> m_targetGO;

    static void PushWaiting(engine::GameObject* target);
    void OnUpdate() override;
};

} // namespace drift
