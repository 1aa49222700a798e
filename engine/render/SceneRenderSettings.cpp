/*
 * Copies one component's ambient, fog and sky values into the global RenderSettings, overwriting
 * what was there, so the latest Apply wins.
 */
#include "engine/render/SceneRenderSettings.h"

#include "engine/render/RenderSettings.h"

namespace engine {

void SceneRenderSettings::Apply() const {
    RenderSettings::setAmbientLight(ambientLight);
    RenderSettings::setFog(fog);
    RenderSettings::setFogColor(fogColor);
    RenderSettings::setFogStartDistance(fogStart);
    RenderSettings::setFogEndDistance(fogEnd);
    RenderSettings::SetSkyGradient(skyTopColor, skyBottomColor);
}

} // namespace engine
