#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Renderer;
}

namespace drift {

// ReApplyShaders for a list of renderers named in the template, without searching the hierarchy.
class ReApplyShadersFast : public engine::Component {
public:
    std::vector<engine::Ref<engine::Renderer>> renderers;

    void Start() override;

    // Replaces the shader of each material the renderer shares by the platform's shader of that
    // name; absent renderers, materials and unknown names are left alone.
    static void ReApplyShader(engine::Renderer* renderer);

    static void Register();
};

} // namespace drift
