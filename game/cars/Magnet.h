#pragma once
#include "engine/core/Component.h"
#include "game/framework/DependencyInjector.h"

namespace drift {

class GDManager;

// A pickup volume that rides with the player's car and pulls gems in; a gem it catches counts as a coin.
class Magnet : public engine::Component, public DI::Injectable {
public:
    DI::Dependency<GDManager> gdManager;

    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void Register();

    DI_DECLARE_DEPENDENCIES();
};

} // namespace drift
