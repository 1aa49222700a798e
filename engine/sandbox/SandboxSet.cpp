#include "engine/sandbox/SandboxSet.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/sandbox/RenderSandbox.h"

namespace engine {

void SandboxSet::Awake() {
    RenderSandboxOptions options;
    options.propRows = propRows;
    options.showRenderTarget = false; // a RawImage of the overlay shows it
    BuildRenderSandbox(options);
    // The set's ball is only drawn; the scene's own ball (with a collider) may already exist.
    for (GameObject* go : World::Get().RootObjects())
        if (go->name() == "Ball" && !go->GetComponent<Collider>()) World::Get().DestroyImmediate(go);
}

} // namespace engine
