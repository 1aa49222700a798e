/*
 * Keeps the start screen alive across scene loads and ends it on a state change. OnEnable makes
 * the object persistent and subscribes to States, Start opens the panel, and the state handler
 * destroys the object, while OnDisable takes the subscription back.
 */
#include "game/ui/StartCanvas.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/ui/GUIManager.h"
#include "game/ui/StartScreenPanel.h"

namespace drift {

namespace {
using StateHandler = engine::Delegate<void(BaseState*)>;
}

void StartCanvas::OnEnable() {
    engine::DontDestroyOnLoad(gameObject());
    States::onEnterToNewState.Subscribe(StateHandler::Bind<&StartCanvas::OnEnterToNewState>(this));
}

void StartCanvas::Start() {
    if (m_guiManager) m_guiManager->Show<StartScreenPanel>();
}

void StartCanvas::OnDisable() { States::onEnterToNewState.Remove(StateHandler::Bind<&StartCanvas::OnEnterToNewState>(this)); }

void StartCanvas::OnEnterToNewState(BaseState* state) {
    // The cast also accepts classes derived from MainState; a null or different state gives null
    // and leaves the canvas up.
    if (dynamic_cast<MainState*>(state)) engine::Destroy(gameObject());
}

void StartCanvas::Register() { engine::ComponentRegistry::Get().Add<StartCanvas>("StartCanvas").Inherit("BaseCanvas"); }

} // namespace drift
