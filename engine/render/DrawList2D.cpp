/*
 * Collects 2D triangles into shared vertex and index arrays plus a list of draw commands.
 * Rectangles become quads, and quads and raw triangles end in Append, which applies the current
 * clip and extends the last command where it can. The clip stack only affects geometry added after
 * a push or pop.
 */
#include "engine/render/DrawList2D.h"

#include <algorithm>

namespace engine {

void DrawList2D::PushClipRect(Rect r, bool intersect) {
    if (intersect && !m_clips.empty()) {
        const Rect& c = m_clips.back();
        // A current clip spanning x 0 to 100 cuts a pushed 80 to 130 down to 80 to 100. Without
        // overlap the size becomes 0 instead of negative, and Append then drops what is drawn.
        float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
        float x1 = std::min(r.x + r.width, c.x + c.width), y1 = std::min(r.y + r.height, c.y + c.height);
        r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    m_clips.push_back(r);
}

void DrawList2D::PopClipRect() {
    if (!m_clips.empty()) m_clips.pop_back();
}

void DrawList2D::AddRect(Rect r, Color c, const Texture* texture, Rect uv) {
    Vector2 corners[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y}};
    AddQuad(corners, uvs, c, texture);
}

void DrawList2D::AddQuad(const Vector2 corners[4], const Vector2 uvs[4], Color c, const Texture* texture) {
    Color32 col = Color32::From(c);
    Vertex2D v[4];
    for (int i = 0; i < 4; ++i) v[i] = {corners[i], uvs[i], col};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    Append(v, 4, idx, 6, texture);
}

void DrawList2D::AddTriangles(const Vertex2D* vertices, size_t vertexCount, const uint32_t* indices,
                              size_t indexCount, const Texture* texture) {
    Append(vertices, vertexCount, indices, indexCount, texture);
}

void DrawList2D::Append(const Vertex2D* v, size_t nv, const uint32_t* idx, size_t ni, const Texture* texture) {
    if (nv == 0 || ni == 0) return;
    if (!m_clips.empty() && (m_clips.back().width <= 0 || m_clips.back().height <= 0)) return;
    uint32_t base = uint32_t(m_vertices.size());
    m_vertices.insert(m_vertices.end(), v, v + nv);
    uint32_t first = uint32_t(m_indices.size());
    // Makes caller indices absolute and clamps them to the caller's own vertices: with base 100
    // and 4 vertices, 3 becomes 103 and so does 9.
    for (size_t i = 0; i < ni; ++i) m_indices.push_back(base + std::min<uint32_t>(idx[i], uint32_t(nv - 1)));
    bool clipped = !m_clips.empty();
    Rect clip = clipped ? m_clips.back() : Rect{};
    if (!m_commands.empty()) {
        Command& last = m_commands.back();
        // Consecutive triangles with the same texture and clip go out as one draw.
        if (last.texture == texture && last.clipped == clipped && (!clipped || last.clip == clip) &&
            last.firstIndex + last.indexCount == first) {
            last.indexCount += uint32_t(ni);
            return;
        }
    }
    m_commands.push_back({texture, clip, clipped, first, uint32_t(ni)});
}

void DrawList2D::Clear() {
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    // Drops unpopped clips too, so they do not carry over into the next fill.
    m_clips.clear();
}

} // namespace engine
