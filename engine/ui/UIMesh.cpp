/*
 * Turns quads into vertices, indices and batches ready for drawing. Add drops quads that cannot be
 * seen, then extends the last batch or opens a new one, using the clip most recently set.
 */
#include "engine/ui/UIMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
} // namespace

void UIMesh::Add(const UIQuad& q) {
    // A transparent fill alone is not enough to skip, since the outline may still show.
    if (q.color.a <= 0.f && q.outlineColor.a <= 0.f) return;
    if (m_clip.enabled) {
        // Tests the bounding box of the corners, so a rotated quad may be kept although it lies
        // outside; the scissor cuts it later.
        float x0 = q.pos[0].x, x1 = x0, y0 = q.pos[0].y, y1 = y0;
        for (auto& p : q.pos) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        if (x1 <= float(m_clip.x) || x0 >= float(m_clip.x + m_clip.w) || y1 <= float(m_clip.y) ||
            y0 >= float(m_clip.y + m_clip.h))
            return; // fully clipped: long scrolled lists cost nothing off screen
    }
    // Only the last batch is compared, because joining an earlier one would change the drawing
    // order: textures A, B, A make three batches.
    if (batches.empty() || !(batches.back().texture == q.texture) || !(batches.back().clip == m_clip))
        batches.push_back({q.texture, m_clip, uint32_t(indices.size()), 0});
    uint32_t base = uint32_t(vertices.size());
    for (int i = 0; i < 4; ++i) {
        UIVertex v{};
        v.x = q.pos[i].x;
        v.y = q.pos[i].y;
        v.u = q.uv[i].x;
        v.v = q.uv[i].y;
        v.color[0] = ToByte(q.color.r), v.color[1] = ToByte(q.color.g), v.color[2] = ToByte(q.color.b),
        v.color[3] = ToByte(q.color.a);
        v.outline[0] = ToByte(q.outlineColor.r), v.outline[1] = ToByte(q.outlineColor.g),
        v.outline[2] = ToByte(q.outlineColor.b), v.outline[3] = ToByte(q.outlineColor.a);
        v.params[0] = float(int(q.mode));
        v.params[1] = q.outlineWidth;
        v.params[2] = q.param;
        v.shape[0] = q.halfSize.x;
        v.shape[1] = q.halfSize.y;
        vertices.push_back(v);
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2; the second quad in a mesh has
    // base 4 and gives 4, 5, 6, 4, 6, 7.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    batches.back().indexCount += 6;
}

} // namespace engine
