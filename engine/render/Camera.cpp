/*
 * Keeps a process-wide list of enabled cameras and converts points between world, viewport and
 * target pixels. OnEnable and OnDisable add and remove the camera, and main() searches that list.
 * World points go through worldToCameraMatrix and projectionMatrix to viewport fractions and then
 * to pixels; the inverse path rebuilds them from the field of view or orthographic size. Both
 * directions share pixelWidth, pixelHeight and aspect, so they have to stay in step.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {
// Never destroyed: Cameras unregister in their destructors, and the world's own tear-down at exit runs
// after function statics like this one would have been destroyed.
std::vector<Camera*>& List() {
    static auto* list = new std::vector<Camera*>();
    return *list;
}
} // namespace

Camera::~Camera() { Unregister(); }

void Camera::OnEnable() {
    if (m_registered) return;
    List().push_back(this);
    m_registered = true;
}

void Camera::OnDisable() { Unregister(); }

// Reached from both OnDisable and the destructor; the flag makes the second call do nothing.
void Camera::Unregister() {
    if (!m_registered) return;
    std::erase(List(), this);
    m_registered = false;
}

// This is the live list: enabling or disabling a camera while looping over it invalidates the
// iterators.
const std::vector<Camera*>& Camera::allCameras() { return List(); }

Camera* Camera::main() {
    for (Camera* c : List())
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    Camera* best = nullptr;
    // The lowest depth wins, and on a tie the camera enabled earlier stays. Null if no camera
    // qualifies.
    for (Camera* c : List())
        if (!c->targetTexture && (!best || c->depth < best->depth)) best = c;
    return best;
}

int Camera::pixelWidth() const {
    int w = targetTexture ? targetTexture->width() : RenderSystem::Get().screenWidth();
    // A width of 101 with a half-width viewport gives 50.5, rounded to 51. The minimum of 1 keeps
    // aspect() and the screen conversions from dividing by zero.
    return std::max(1, int(std::lround(float(w) * rect.width)));
}

int Camera::pixelHeight() const {
    int h = targetTexture ? targetTexture->height() : RenderSystem::Get().screenHeight();
    return std::max(1, int(std::lround(float(h) * rect.height)));
}

float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // Scale is left at one so that a scaled object does not resize its camera's view.
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    // Keeps the depth range from collapsing: near 0.3 with far 0.1 gives far 0.301.
    float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, n, f);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector3 ndc = projectionMatrix().MultiplyPoint(v);
    // Returns camera-space z instead of projected depth, which is what ViewportToWorldPoint takes
    // back.
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 vp = WorldToViewportPoint(world);
    int fullW = targetTexture ? targetTexture->width() : RenderSystem::Get().screenWidth();
    int fullH = targetTexture ? targetTexture->height() : RenderSystem::Get().screenHeight();
    // With an 800 pixel target and a viewport covering its right half, vp.x 0.5 becomes 400 + 0.5
    // * 400 = 600.
    return {rect.x * float(fullW) + vp.x * float(pixelWidth()), rect.y * float(fullH) + vp.y * float(pixelHeight()),
            vp.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    float x = vp.x * 2 - 1, y = vp.y * 2 - 1, z = vp.z;
    Vector3 local;
    if (orthographic) {
        local = {x * orthographicSize * aspect(), y * orthographicSize, z};
    } else {
        // Half the view's height at distance 1; at 60 degrees it is about 0.577, so the top edge
        // at z 10 lies 5.77 above the axis.
        float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        local = {x * t * aspect() * z, y * t * z, z};
    }
    const Transform* tr = transform();
    return tr->position() + tr->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    int fullW = targetTexture ? targetTexture->width() : RenderSystem::Get().screenWidth();
    int fullH = targetTexture ? targetTexture->height() : RenderSystem::Get().screenHeight();
    return ViewportToWorldPoint({(s.x - rect.x * float(fullW)) / float(pixelWidth()),
                                 (s.y - rect.y * float(fullH)) / float(pixelHeight()), s.z});
}

Camera::Ray Camera::ViewportPointToRay(Vector2 vp) const {
    Vector3 onNear = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
    // Orthographic rays are parallel; perspective rays fan out from the camera's position through
    // the near-plane point.
    Vector3 dir = orthographic ? transform()->forward() : (onNear - transform()->position()).normalized();
    return {onNear, dir};
}

Camera::Ray Camera::ScreenPointToRay(Vector2 s) const {
    int fullW = targetTexture ? targetTexture->width() : RenderSystem::Get().screenWidth();
    int fullH = targetTexture ? targetTexture->height() : RenderSystem::Get().screenHeight();
    return ViewportPointToRay({(s.x - rect.x * float(fullW)) / float(pixelWidth()),
                               (s.y - rect.y * float(fullH)) / float(pixelHeight())});
}

} // namespace engine
