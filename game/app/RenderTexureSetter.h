#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class Camera;
class RawImage;
class RenderTexture;
}

namespace drift {

// Shows what a camera sees inside the UI (the showroom's car): each enabling makes a new
// off-screen target of `imageSize` pixels, points the camera at it and the image at the result.
class RenderTexureSetter : public engine::Component {
public:
    engine::Ref<engine::RawImage> imageToSet;
    engine::Ref<engine::Camera> renderCamera;
    engine::Vector2 imageSize{512, 512};

    const std::shared_ptr<engine::RenderTexture>& renderTexture() const { return m_renderTexture; }

    void OnEnable() override;

    static void Register();

private:
    std::shared_ptr<engine::RenderTexture> m_renderTexture;
};

} // namespace drift
