/*
 * Asks the engine in Awake to keep the object, before a later scene load could remove it.
 */
#include "game/app/DontDestroy.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/World.h"

namespace drift {

void DontDestroy::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void DontDestroy::Register() {
    engine::ComponentRegistry::Get().Add<DontDestroy>("DontDestroy");
}

} // namespace drift
