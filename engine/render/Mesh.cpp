/*
 * Tracks what a mesh's GPU copy has yet to receive: a version, an index flag and one dirty vertex
 * range. Edits widen that state and ClearDirty resets it after an upload.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Color32 Color32::From(Color c) {
    // Rounds to nearest after clamping, so 0.5 becomes 127.5 and then 128.
    auto q = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

Mesh::Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices)
    : m_vertices(std::move(vertices)), m_indices(std::move(indices)) {
    RecalculateBounds();
}

// The GPU copy is not taken along; the new mesh starts without one.
Mesh::Mesh(const Mesh& other)
    : m_vertices(other.m_vertices), m_indices(other.m_indices), m_bounds(other.m_bounds),
      m_dynamic(other.m_dynamic) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    m_vertices = other.m_vertices;
    m_indices = other.m_indices;
    m_bounds = other.m_bounds;
    m_dynamic = other.m_dynamic;
    // This mesh keeps its own GPU resource, so all the replaced geometry has to be flagged as
    // changed.
    MarkChanged();
    return *this;
}

void Mesh::RecalculateBounds() {
    if (m_vertices.empty()) {
        m_bounds = {};
        return;
    }
    // Starting inside out makes the first vertex set both corners.
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (const MeshVertex& v : m_vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    m_bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::MarkChanged() {
    ++m_version;
    m_indicesChanged = true;
    m_dirtyFirst = 0;
    m_dirtyEnd = m_vertices.size();
}

void Mesh::MarkVerticesChanged(size_t first, size_t count) {
    ++m_version;
    size_t end = std::min(first + count, m_vertices.size());
    // An empty range is replaced, not merged, or its 0 start would stretch the upload. Otherwise
    // one range covers both edits: 10 to 14 and 40 to 44 become 10 to 44.
    if (m_dirtyEnd <= m_dirtyFirst) {
        m_dirtyFirst = first;
        m_dirtyEnd = end;
    } else {
        m_dirtyFirst = std::min(m_dirtyFirst, first);
        m_dirtyEnd = std::max(m_dirtyEnd, end);
    }
}

void Mesh::ClearDirty() const {
    m_indicesChanged = false;
    m_dirtyFirst = m_dirtyEnd = 0;
}

} // namespace engine
