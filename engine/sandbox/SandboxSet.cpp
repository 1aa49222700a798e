#include "engine/sandbox/SandboxSet.h"

#include "engine/core/World.h"
#include "engine/render/RenderSandbox.h"

namespace engine {

void SandboxSet::Awake() {
    RenderSandboxOptions options;
    options.propRows = propRows;
    options.showRenderTarget = false; // a RawImage of the overlay shows it
    BuildRenderSandbox(options);
    if (GameObject* staticBall = World::Get().Find("Ball")) World::Get().DestroyImmediate(staticBall);
}

} // namespace engine
