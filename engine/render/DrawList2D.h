#pragma once
#include <cstdint>
#include <vector>

#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Mesh.h"

namespace engine {

class Texture;

// A 2D vertex in screen pixels (origin bottom-left, as Input reports touches).
struct Vertex2D {
    Vector2 position;
    Vector2 uv;
    Color32 color;
};

// Screen-space drawing for the UI layer: coloured or textured triangles in window pixels, drawn
// in the order they were added, each clipped to the clip rectangle current when it was added.
// Filled once per frame by the overlay callbacks of RenderSystem and drawn over the 3D scene.
// Textures are borrowed: they must stay alive until the frame has been drawn.
class DrawList2D {
public:
    struct Command {
        const Texture* texture; // null: untextured (white)
        Rect clip;
        bool clipped;
        uint32_t firstIndex, indexCount;
    };

    // Clip rectangles nest: a pushed one is cut to the current one unless `intersect` is false.
    void PushClipRect(Rect r, bool intersect = true);
    void PopClipRect();
    bool hasClip() const { return !m_clips.empty(); }
    Rect currentClip() const { return m_clips.empty() ? Rect{} : m_clips.back(); }

    // An axis-aligned rectangle; uv (0,0) is the texture's bottom-left corner.
    void AddRect(Rect r, Color c, const Texture* texture = nullptr, Rect uv = {0, 0, 1, 1});
    // A quad from four corners in order bottom-left, top-left, top-right, bottom-right (rotated or
    // scaled UI), with their texture coordinates.
    void AddQuad(const Vector2 corners[4], const Vector2 uvs[4], Color c, const Texture* texture = nullptr);
    // Any triangles (procedural shapes, glyph runs). Indices refer to `vertices`.
    void AddTriangles(const Vertex2D* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount,
                      const Texture* texture = nullptr);

    void Clear();
    bool empty() const { return m_commands.empty(); }
    const std::vector<Vertex2D>& vertices() const { return m_vertices; }
    const std::vector<uint32_t>& indices() const { return m_indices; }
    const std::vector<Command>& commands() const { return m_commands; }

private:
    void Append(const Vertex2D* v, size_t nv, const uint32_t* idx, size_t ni, const Texture* texture);

    std::vector<Vertex2D> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<Command> m_commands;
    std::vector<Rect> m_clips;
};

} // namespace engine
