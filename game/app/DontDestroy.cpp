#include "game/app/DontDestroy.h"

#include "engine/core/World.h"

namespace drift {

void DontDestroy::Awake() { engine::DontDestroyOnLoad(gameObject()); }

} // namespace drift
