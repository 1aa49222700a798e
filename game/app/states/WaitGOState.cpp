/*
 * Keeps a state on top until its target object is gone.
 */
#include "game/app/states/WaitGOState.h"

#include "engine/content/ComponentRegistry.h"
#include "game/app/states/States.h"

namespace drift {

void WaitGOState::PushWaiting(engine::GameObject* target) {
    auto* self = States::State<WaitGOState>();
    // Set before the push, because OnUpdate pops once the target reads null.
    self->m_targetGO = target;
    States::Push<WaitGOState>();
}

void WaitGOState::OnUpdate() {
    if (!m_targetGO) States::Pop();
}

void WaitGOState::Register() {
    engine::ComponentRegistry::Get().Add<WaitGOState>("WaitGOState").Inherit("BaseState");
}

} // namespace drift
