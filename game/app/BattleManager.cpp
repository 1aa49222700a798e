/*
 * Has the injector fill the two declared dependencies in Awake and removes itself from the
 * injector in OnDestroy, so that no entry outlives the component.
 */
#include "game/app/BattleManager.h"

#include "engine/content/ComponentRegistry.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(BattleManager, DI::Injectable, gdManager, dbManager)

void BattleManager::Awake() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void BattleManager::OnDestroy() { DI::DependencyInjector::RemoveObject(this); }

void BattleManager::Register() {
    engine::ComponentRegistry::Get().Add<BattleManager>("BattleManager");
}

} // namespace drift
