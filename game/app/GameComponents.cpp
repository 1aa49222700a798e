#include "game/app/GameComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/app/TimeHelper.h"

namespace drift {

void RegisterGameComponents() {
    auto& r = engine::ComponentRegistry::Get();
    r.Add<TimeHelper>("TimeHelper");
}

} // namespace drift
