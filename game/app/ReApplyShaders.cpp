/*
 * On start, collects the renderers among its children and passes each to
 * ReApplyShadersFast::ReApplyShader, which does the rebinding and copes with missing materials.
 */
#include "game/app/ReApplyShaders.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "game/app/ReApplyShadersFast.h"

namespace drift {

void ReApplyShaders::Start() {
    for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>())
        ReApplyShadersFast::ReApplyShader(r);
}

void ReApplyShaders::Register() {
    engine::ComponentRegistry::Get().Add<ReApplyShaders>("ReApplyShaders");
}

} // namespace drift
