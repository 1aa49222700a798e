/*
 * Hands the configured start state to the state machine, spawns that machine from a prefab if none
 * exists yet, and then removes its own object.
 */
#include "game/app/states/StatesStarter.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Error.h"
#include "engine/core/World.h"
#include "game/app/states/States.h"

namespace drift {

void StatesStarter::Awake() {
    auto prefab = m_statesPrefab.get();
    if (!prefab) throw engine::Error("States Prefab in StatesStarter not setted");
    if (m_startStateType.empty()) throw engine::Error("startStateType in StatesStarter not setted");
    States::m_autoStartState = m_startStateType;
    // The start state is stored first, so a newly spawned machine already finds it.
    if (!engine::World::Get().FindObjectOfType<States>()) States::Spawn(*prefab);
    engine::Destroy(gameObject());
}

void StatesStarter::Register() {
    engine::ComponentRegistry::Get()
        .Add<StatesStarter>("StatesStarter")
        .Field("m_statesPrefab", &StatesStarter::m_statesPrefab)
        .Field("m_startStateType", &StatesStarter::m_startStateType);
}

} // namespace drift
