#pragma once
#include "engine/core/Component.h"
#include "game/framework/DependencyInjector.h"

namespace drift {

class DB;
class GDManager;

// The race scene's link to the long-lived services. It takes its own entry out of the injector
// when the scene goes, so the next race scene's manager is found afresh.
class BattleManager : public engine::Component, public DI::Injectable {
public:
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<DB> dbManager;

    void Awake() override;
    void OnDestroy() override;

    DI_DECLARE_DEPENDENCIES();

    static void Register();
};

} // namespace drift
