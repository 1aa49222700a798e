/*
 * Guards the state tree's top: States calls OnUpdate on the current state alone, so the throw
 * fires if an update comes before the root is left.
 */
#include "game/app/states/RootState.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Error.h"

namespace drift {

void RootState::OnUpdate() { throw engine::Error("Root not allowed to be current!"); }

void RootState::Register() {
    engine::ComponentRegistry::Get().Add<RootState>("RootState").Inherit("BaseState");
}

} // namespace drift
