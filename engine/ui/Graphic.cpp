/*
 * Shared helpers for drawing classes: they combine colours and map local points through the
 * object's world matrix, whose x and y are used directly as screen pixels.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

Color Graphic::FinalColor(float alpha) const {
    Color c = color * tint;
    c.a *= alpha;
    return c;
}

Vector2 Graphic::ToScreen(Vector2 local) const {
    Vector3 p = transform()->localToWorldMatrix().MultiplyPoint3x4({local.x, local.y, 0});
    return {p.x, p.y};
}

Vector2 Graphic::PixelScale() const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Vector3 ax = m.MultiplyVector({1, 0, 0}), ay = m.MultiplyVector({0, 1, 0});
    // Measuring the transformed axes keeps the scale right under rotation: scale 2 turned by 90
    // degrees still gives 2.
    return {std::sqrt(ax.x * ax.x + ax.y * ax.y), std::sqrt(ay.x * ay.x + ay.y * ay.y)};
}

bool Graphic::IsAxisAligned() const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Vector3 ax = m.MultiplyVector({1, 0, 0}), ay = m.MultiplyVector({0, 1, 0});
    // The sign tests also reject mirrored or half-turned objects.
    return std::fabs(ax.y) < 1e-4f && std::fabs(ay.x) < 1e-4f && ax.x > 0 && ay.y > 0;
}

} // namespace engine
