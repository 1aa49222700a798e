/*
 * Passes component registration on to GPGSManager, the one type registered here.
 */
#include "game/progress/ProgressComponents.h"

#include "game/progress/GPGSManager.h"

namespace drift {

void RegisterProgressComponents() {
    GPGSManager::Register();
}

} // namespace drift
