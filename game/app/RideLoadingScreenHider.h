#pragma once
#include "engine/core/Component.h"

namespace drift {

// Keeps the loading screen up until the race controller reports the ride ready (road, objects and
// player car built), then hides it once.
class RideLoadingScreenHider : public engine::Component {
public:
    void Update() override;

    static void Register();

private:
    bool m_done = false;
};

} // namespace drift
