/*
 * Turns the rectangle into one quad for the UI mesh, filled from a UITexture, a GL texture name or
 * the plain colour. Each setter, given a non-empty source, clears the other one, so Populate finds
 * at most one set and draws the colour when there is none.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UITexture.h"

namespace engine {

void RawImage::SetTexture(std::shared_ptr<const UITexture> texture) {
    m_texture = std::move(texture);
    if (m_texture) m_external = 0;
}

void RawImage::SetExternalTexture(unsigned glTextureId, bool firstRowIsTop) {
    m_external = glTextureId;
    m_externalTopFirst = firstRowIsTop;
    if (m_external) m_texture.reset();
}

void RawImage::Populate(UIDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    UIQuad q;
    q.color = FinalColor(ctx.alpha);
    Vector2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) q.pos[i] = ToScreen(local[i]);
    // With no texture, uv carries each corner's offset from the centre in scaled pixels, matching
    // halfSize, not picture coordinates.
    if (!m_texture && !m_external) {
        Vector2 ps = PixelScale();
        float hx = r.width * ps.x * 0.5f, hy = r.height * ps.y * 0.5f;
        q.halfSize = {hx, hy};
        q.uv[0] = {-hx, -hy}, q.uv[1] = {-hx, hy}, q.uv[2] = {hx, hy}, q.uv[3] = {hx, -hy};
        q.mode = UIDrawMode::RoundedRect;
        ctx.mesh.Add(q);
        return;
    }
    bool topFirst = m_texture ? true : m_externalTopFirst;
    // uvRect counts v from the bottom. For rows stored top first, v 0 to 0.25 (the lowest quarter)
    // becomes 1 to 0.75.
    auto t = [&](float v) { return topFirst ? 1.f - v : v; };
    float u0 = uvRect.x, u1 = uvRect.x + uvRect.width, v0 = uvRect.y, v1 = uvRect.y + uvRect.height;
    q.uv[0] = {u0, t(v0)}, q.uv[1] = {u0, t(v1)}, q.uv[2] = {u1, t(v1)}, q.uv[3] = {u1, t(v0)};
    q.mode = UIDrawMode::Texture;
    q.texture.texture = m_texture.get();
    q.texture.external = m_external;
    ctx.mesh.Add(q);
}

} // namespace engine
