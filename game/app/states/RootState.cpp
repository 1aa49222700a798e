#include "game/app/states/RootState.h"

#include "engine/core/Error.h"

namespace drift {

void RootState::OnUpdate() { throw engine::Error("Root not allowed to be current!"); }

} // namespace drift
