#include "game/app/ReApplyShadersFast.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace drift {

void ReApplyShadersFast::Start() {
    for (auto& r : renderers) ReApplyShader(r.get());
}

void ReApplyShadersFast::ReApplyShader(engine::Renderer* renderer) {
    if (!renderer) return;
    engine::Material* m = renderer->sharedMaterial().get();
    if (!m || !m->shader()) return;
    // Null for a name this platform does not know; setShader keeps the current one then.
    m->setShader(engine::Shader::Find(m->shader()->name()));
}

void ReApplyShadersFast::Register() {
    engine::ComponentRegistry::Get().Add<ReApplyShadersFast>("ReApplyShadersFast").Field("renderers", &ReApplyShadersFast::renderers);
}

} // namespace drift
