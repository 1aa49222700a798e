#pragma once
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws a mesh with a material at its object's transform. Copies of a template share both the
// mesh and the material; mirrored transforms (negative scale) are drawn with flipped winding.
class MeshRenderer : public Renderer {
public:
    const std::shared_ptr<const Mesh>& mesh() const { return m_mesh; }
    void setMesh(std::shared_ptr<const Mesh> mesh) { m_mesh = std::move(mesh); }

    // The mesh's bounds through the object's transform; a point at the object without a mesh.
    Bounds bounds() const override;

private:
    std::shared_ptr<const Mesh> m_mesh;
    // World bounds as of a transform version and a mesh's local bounds: most renderers never move.
    mutable Bounds m_worldBounds;
    mutable Bounds m_worldBoundsOf;
    mutable const Mesh* m_worldBoundsMesh = nullptr;
    mutable uint32_t m_worldBoundsVersion = 0;
    mutable bool m_worldBoundsValid = false;
};

} // namespace engine
