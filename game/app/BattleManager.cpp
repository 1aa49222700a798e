#include "game/app/BattleManager.h"

#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(BattleManager, DI::Injectable, gdManager, dbManager)

void BattleManager::Awake() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void BattleManager::OnDestroy() { DI::DependencyInjector::RemoveObject(this); }

} // namespace drift
