/*
 * Registers the framework's only component type here, the timer service.
 */
#include "game/framework/FrameworkComponents.h"

#include "game/framework/TimeHelper.h"

namespace drift {

void RegisterFrameworkComponents() {
    TimeHelper::Register();
}

} // namespace drift
