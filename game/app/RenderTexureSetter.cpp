/*
 * Connects a camera to a UI image through an off-screen texture. The work is done in OnEnable, in
 * an order that matters: create the target, set its sampling, attach it to the camera, give its
 * texture name to the image, and only then enable the camera.
 */
#include "game/app/RenderTexureSetter.h"

#include "engine/content/ComponentRegistry.h"
#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/RawImage.h"

namespace drift {

void RenderTexureSetter::OnEnable() {
    // A GPU target needs at least one pixel each way.
    int width = std::max(1, int(imageSize.x));
    int height = std::max(1, int(imageSize.y));
    // Held in the member because the image receives just a texture name, which does not keep the
    // target alive.
    m_renderTexture = std::make_shared<engine::RenderTexture>(width, height, 24, engine::RenderTextureFormat::BGRA32);
    if (engine::QualitySettings::GetQualityLevel() > 0) m_renderTexture->setAntiAliasing(2);

    engine::Camera* cam = renderCamera.get();
    if (cam) cam->targetTexture = m_renderTexture;
    if (engine::RawImage* image = imageToSet.get())
        // 0 without a GPU (headless): the image then shows its plain colour.
        image->SetExternalTexture(engine::RenderSystem::Get().GlTextureName(*m_renderTexture));
    // Last, so the camera is not enabled before it has its target.
    if (cam) cam->setEnabled(true);
}

void RenderTexureSetter::Register() {
    engine::ComponentRegistry::Get()
        .Add<RenderTexureSetter>("RenderTexureSetter")
        .Field("imageToSet", &RenderTexureSetter::imageToSet)
        .Field("renderCamera", &RenderTexureSetter::renderCamera)
        .Field("imageSize", &RenderTexureSetter::imageSize);
}

} // namespace drift
