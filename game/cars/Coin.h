#pragma once
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/math/Vector3.h"

namespace drift {

// A gem pickup: once collected it flies into the player's car and disappears on arrival, or after
// half a second at the latest.
class Coin : public engine::Component {
public:
    static constexpr float totalAnimationTime1 = 0.5f;

    engine::Vector3 targetPos;

    void PlayCollectAnimation();

    static void Register();

private:
    engine::Task CollectAnimation();
    bool m_collecting = false;
};

} // namespace drift
