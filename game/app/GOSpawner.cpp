/*
 * Spawns its list of templates once, in Start, skipping empty entries and templates that do not
 * load.
 */
#include "game/app/GOSpawner.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/services/ResHelper.h"

namespace drift {

void GOSpawner::Start() {
    engine::Vector3 at = transform()->position();
    for (const engine::TemplateRef& ref : gosToSpawn) {
        if (ref.empty()) continue;
        auto prefab = ResHelper::Load<engine::Template>(ref.path());
        if (!prefab) continue; // ResHelper has logged what is missing
        // The copy starts with its template's own root rotation, and the random turn about Y is
        // added to that.
        engine::GameObject* go = prefab->Instantiate(at, prefab->root().rotation);
        if (randomYAngle) go->transform()->Rotate({0, engine::Random::Range(0.f, 360.f), 0}, true);
    }
}

void GOSpawner::Register() {
    engine::ComponentRegistry::Get()
        .Add<GOSpawner>("GOSpawner")
        .Field("randomYAngle", &GOSpawner::randomYAngle)
        .Field("gosToSpawn", &GOSpawner::gosToSpawn);
}

} // namespace drift
