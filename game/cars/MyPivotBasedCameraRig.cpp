/*
 * Looks up the camera and its pivot once on creation; both stay null when no camera is found.
 */
#include "game/cars/MyPivotBasedCameraRig.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace drift {

void MyPivotBasedCameraRig::Awake() {
    auto* camera = gameObject()->GetComponentInChildren<engine::Camera>(true);
    m_Cam = camera ? camera->transform() : nullptr;
    m_Pivot = m_Cam ? m_Cam->parent() : nullptr;
}

} // namespace drift
