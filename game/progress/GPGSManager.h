#pragma once
#include "engine/core/Component.h"

namespace drift {

// Activates the platform game services once, with saved games on, for sign-in, cloud saves and the
// leaderboard. A persistent scene object, found through the dependency injector by the save provider.
class GPGSManager : public engine::Component {
public:
    static void Register();
    bool initialized() const { return m_initialized; }

    // The first call activates the services; later calls do nothing.
    void InitializaeIfNeed();
    void ActivateGPGS();

private:
    bool m_initialized = false;
};

} // namespace drift
