/*
 * Emits one burst from the object's own particle system on start; without such a system, or with a
 * count of zero or less, nothing happens.
 */
#include "game/cars/ParticleBurst.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

namespace drift {

void ParticleBurst::Start() {
    if (auto* particles = gameObject()->GetComponent<engine::ParticleSystem>(); particles && count > 0)
        particles->Emit(count);
}

void ParticleBurst::Register() {
    engine::ComponentRegistry::Get().Add<ParticleBurst>("ParticleBurst").Field("count", &ParticleBurst::count);
}

} // namespace drift
