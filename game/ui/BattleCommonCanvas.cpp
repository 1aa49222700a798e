/*
 * Takes the loading screen down when the component starts, and registers the component on top of
 * what BaseCanvas registers.
 */
#include "game/ui/BattleCommonCanvas.h"

#include "engine/content/ComponentRegistry.h"
#include "game/app/states/States.h"

namespace drift {

void BattleCommonCanvas::Start() { States::HideLoadingScreen(); }

void BattleCommonCanvas::Register() {
    engine::ComponentRegistry::Get().Add<BattleCommonCanvas>("BattleCommonCanvas").Inherit("BaseCanvas");
}

} // namespace drift
