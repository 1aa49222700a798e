#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// A view of the world: perspective (vertical field of view in degrees) or orthographic, drawn
// to the screen or into a RenderTexture. Cameras draw in order of `depth` (render-target cameras
// first). Screen points are pixels of the camera's target with the origin at the bottom-left, the
// convention of Input.
class Camera : public Component {
public:
    struct Ray {
        Vector3 origin;
        Vector3 direction; // unit length
        Vector3 GetPoint(float distance) const { return origin + direction * distance; }
    };

    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5; // half the view's height in world units
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;
    int cullingMask = -1;
    Rect rect{0, 0, 1, 1}; // viewport, in fractions of the target
    std::shared_ptr<RenderTexture> targetTexture;
    // Its view is hidden under something opaque (a loading screen): what it sees is culled, and its
    // meshes and programs are sent to the GPU, but nothing is drawn, so the first frame it shows
    // finds them there.
    bool prepareOnly = false;

    // The target's size (the window's, or the render texture's) times the viewport.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    // x, y in target pixels (bottom-left origin); z the distance in front of the camera along its
    // forward axis (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // x, y in 0..1 over the viewport.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // z is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector2 screen) const;
    Ray ViewportPointToRay(Vector2 viewport) const;

    void OnEnable() final;
    void OnDisable() final;
    ~Camera() override;

    // The enabled camera tagged "MainCamera", else the first enabled camera drawing to the screen.
    static Camera* main();
    static const std::vector<Camera*>& allCameras();

private:
    void Unregister();
    bool m_registered = false;
};

} // namespace engine
