/*
 * Passes registration on to GDManager, the single component handled here.
 */
#include "game/design_data/DesignDataComponents.h"

#include "game/design_data/GDManager.h"

namespace drift {

void RegisterDesignDataComponents() {
    GDManager::Register();
}

} // namespace drift
