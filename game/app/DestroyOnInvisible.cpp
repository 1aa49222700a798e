/*
 * Reacts to the visibility callbacks: the first sighting sets `visible`, and the next loss of view
 * then destroys the object, or its whole tree from the root when `destroyRoot` is set.
 */
#include "game/app/DestroyOnInvisible.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace drift {

void DestroyOnInvisible::OnBecameVisible() { visible = true; }

void DestroyOnInvisible::OnBecameInvisible() {
    if (!visible) return;
    engine::Destroy(destroyRoot ? transform()->root()->gameObject() : gameObject());
}

void DestroyOnInvisible::Register() {
    engine::ComponentRegistry::Get()
        .Add<DestroyOnInvisible>("DestroyOnInvisible")
        .Field("destroyRoot", &DestroyOnInvisible::destroyRoot)
        .Field("visible", &DestroyOnInvisible::visible);
}

} // namespace drift
