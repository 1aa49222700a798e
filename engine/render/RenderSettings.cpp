/*
 * Holds the scene's ambient, fog and sky settings in one process-wide state that RenderSystem
 * reads for each camera it draws.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/Material.h"

namespace engine {

namespace {
struct State {
    Color ambient{0.45f, 0.48f, 0.55f, 1};
    bool fog = false;
    Color fogColor{0.75f, 0.8f, 0.88f, 1};
    float fogStart = 50, fogEnd = 300;
    std::shared_ptr<Material> skybox;
};
// Built on first use, so callers do not depend on the order in which other statics are
// initialised.
State& S() {
    static State s;
    return s;
}
} // namespace

Color RenderSettings::ambientLight() { return S().ambient; }
void RenderSettings::setAmbientLight(Color c) { S().ambient = c; }
bool RenderSettings::fog() { return S().fog; }
void RenderSettings::setFog(bool on) { S().fog = on; }
Color RenderSettings::fogColor() { return S().fogColor; }
void RenderSettings::setFogColor(Color c) { S().fogColor = c; }
float RenderSettings::fogStartDistance() { return S().fogStart; }
void RenderSettings::setFogStartDistance(float d) { S().fogStart = d; }
float RenderSettings::fogEndDistance() { return S().fogEnd; }
void RenderSettings::setFogEndDistance(float d) { S().fogEnd = d; }

std::shared_ptr<Material> RenderSettings::skybox() {
    auto& s = S();
    // The default is stored, not just returned, so colours set on it later persist.
    if (!s.skybox) s.skybox = Material::Create("Skybox");
    return s.skybox;
}

void RenderSettings::setSkybox(std::shared_ptr<Material> m) { S().skybox = std::move(m); }

// Edits the current material in place, so everything else using that material changes too.
void RenderSettings::SetSkyGradient(Color top, Color bottom) {
    auto sky = skybox();
    sky->SetColor("_TopColor", top);
    sky->SetColor("_BottomColor", bottom);
}

void RenderSettings::Reset() { S() = State{}; }

} // namespace engine
