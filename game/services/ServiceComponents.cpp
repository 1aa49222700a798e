/*
 * Passes the registration of service components on to AdsManager.
 */
#include "game/services/ServiceComponents.h"

#include "game/services/AdsManager.h"

namespace drift {

void RegisterServiceComponents() {
    AdsManager::Register();
}

} // namespace drift
