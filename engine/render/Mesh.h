#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Bounds.h"
#include "engine/render/GpuResource.h"

namespace engine {

// 8-bit RGBA, the vertex colour format.
struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    static Color32 From(Color c);
    Color ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
    constexpr bool operator==(const Color32&) const = default;
};

// One vertex as the GPU reads it (interleaved). For the car paint shader the colour's alpha is
// the paint mask (1 = painted with "_MaskedColor").
struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv;
};

// Indexed triangle geometry on the CPU. Meshes built from a template are shared by every copy of
// it (held by shared_ptr); the GPU copy is made lazily on the first draw, so runs that never draw
// never touch GL. Front faces are clockwise seen from outside (the left-handed convention), which
// makes the face normal cross(b - a, c - a).
class Mesh {
public:
    Mesh() = default;
    Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    Mesh(Mesh&&) noexcept = default;
    Mesh& operator=(Mesh&&) noexcept = default;

    std::vector<MeshVertex>& vertices() { return m_vertices; }
    const std::vector<MeshVertex>& vertices() const { return m_vertices; }
    std::vector<uint32_t>& indices() { return m_indices; }
    const std::vector<uint32_t>& indices() const { return m_indices; }
    int triangleCount() const { return int(m_indices.size() / 3); }

    // Local-space bounds; call RecalculateBounds after editing the vertices.
    const Bounds& bounds() const { return m_bounds; }
    void RecalculateBounds();
    void SetBounds(const Bounds& b) { m_bounds = b; }

    // Changed geometry is uploaded again before the next draw. A vertex range keeps the upload
    // small for meshes edited a little every frame (skid marks).
    void MarkChanged();
    void MarkVerticesChanged(size_t first, size_t count);
    uint64_t version() const { return m_version; }
    bool dynamic() const { return m_dynamic; }
    void setDynamic(bool d) { m_dynamic = d; }

    // Backend side.
    GpuResource* gpu() const { return m_gpu.get(); }
    void SetGpu(std::unique_ptr<GpuResource> r) const { m_gpu = std::move(r); }
    bool indicesChanged() const { return m_indicesChanged; }
    size_t dirtyFirst() const { return m_dirtyFirst; }
    size_t dirtyEnd() const { return m_dirtyEnd; }
    void ClearDirty() const;

private:
    std::vector<MeshVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    Bounds m_bounds;
    uint64_t m_version = 1;
    bool m_dynamic = false;
    mutable bool m_indicesChanged = true;
    mutable size_t m_dirtyFirst = 0, m_dirtyEnd = 0;
    mutable std::unique_ptr<GpuResource> m_gpu;
};

} // namespace engine
