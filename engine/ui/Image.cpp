/*
 * Turns an image into one quad for the mesh. Plain and rounded rectangles are described by size
 * and radius in screen pixels, while other shapes sample a distance field from the atlas. Both
 * paths list corners from lower left through upper left and upper right to lower right, and pos
 * and uv must keep that same order.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIMesh.h"

namespace engine {

void Image::Populate(UIDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    Vector2 ps = PixelScale();
    float minScale = std::min(ps.x, ps.y);
    UIQuad q;
    q.color = FinalColor(ctx.alpha);
    q.outlineColor = outlineColor;
    q.outlineColor.a *= ctx.alpha;
    q.outlineWidth = std::max(0.f, outlineWidth) * minScale;
    if (q.outlineWidth <= 0) q.outlineColor = Color::clear();

    if (shape == ImageShape::Rectangle || shape == ImageShape::RoundedRectangle) {
        Vector2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
        for (int i = 0; i < 4; ++i) q.pos[i] = ToScreen(local[i]);
        float hx = r.width * ps.x * 0.5f, hy = r.height * ps.y * 0.5f;
        q.halfSize = {hx, hy};
        q.uv[0] = {-hx, -hy}, q.uv[1] = {-hx, hy}, q.uv[2] = {hx, hy}, q.uv[3] = {hx, -hy};
        q.mode = UIDrawMode::RoundedRect;
        // A radius beyond half the shorter side is cut: 30 pixels on a 200 by 40 box becomes 20.
        q.param = shape == ImageShape::RoundedRectangle ? std::clamp(cornerRadius * minScale, 0.f, std::min(hx, hy)) : 0.f;
        ctx.mesh.Add(q);
        return;
    }

    Rect box = r;
    if (preserveAspect) {
        // At scale 1, a 200 by 100 rectangle gives s = 100 and a box moved in by 50 on the left.
        float s = std::min(r.width * ps.x, r.height * ps.y); // square on screen
        float w = s / ps.x, h = s / ps.y;
        box = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
    }
    // The distance field has a margin around the shape; grow the quad so the shape fills `box`.
    constexpr float inner = float(UIAtlas::kShapeCell - 2 * UIAtlas::kShapeSpread);
    float mx = box.width * UIAtlas::kShapeSpread / inner, my = box.height * UIAtlas::kShapeSpread / inner;
    Rect g{box.x - mx, box.y - my, box.width + 2 * mx, box.height + 2 * my};
    Vector2 local[4] = {{g.x, g.y}, {g.x, g.y + g.height}, {g.x + g.width, g.y + g.height}, {g.x + g.width, g.y}};
    for (int i = 0; i < 4; ++i) q.pos[i] = ToScreen(local[i]);
    const UIAtlas::Region& reg = ctx.atlas.ShapeRegion(shape);
    constexpr float S = float(UIAtlas::kSize);
    float u0 = float(reg.x) / S, u1 = float(reg.x + reg.w) / S, vTop = float(reg.y) / S, vBottom = float(reg.y + reg.h) / S;
    // Local y grows upwards but atlas rows grow downwards, so the lower corners take vBottom.
    q.uv[0] = {u0, vBottom}, q.uv[1] = {u0, vTop}, q.uv[2] = {u1, vTop}, q.uv[3] = {u1, vBottom};
    q.mode = UIDrawMode::Sdf;
    float pixelsPerTexel = std::min(box.width * ps.x, box.height * ps.y) / inner;
    // The field spans the spread on both sides of the edge, hence the 2; the tighter axis sets the
    // scale when the shape is stretched.
    q.param = 2.f * float(UIAtlas::kShapeSpread) * pixelsPerTexel;
    ctx.mesh.Add(q);
}

} // namespace engine
