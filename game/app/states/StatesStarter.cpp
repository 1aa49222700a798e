#include "game/app/states/StatesStarter.h"

#include "engine/core/Error.h"
#include "engine/core/World.h"
#include "game/app/states/States.h"

namespace drift {

void StatesStarter::Awake() {
    auto prefab = m_statesPrefab.get();
    if (!prefab) throw engine::Error("States Prefab in StatesStarter not setted");
    if (m_startStateType.empty()) throw engine::Error("startStateType in StatesStarter not setted");
    States::m_autoStartState = m_startStateType;
    if (!engine::World::Get().FindObjectOfType<States>()) States::Spawn(*prefab);
    engine::Destroy(gameObject());
}

} // namespace drift
