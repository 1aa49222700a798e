/*
 * Computes a renderer's world bounds and caches them until the transform or the mesh's local
 * bounds change.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"

namespace engine {

Bounds MeshRenderer::bounds() const {
    const Transform* t = transform();
    if (!m_mesh) return {t->localToWorldMatrix().MultiplyPoint3x4({}), {}};
    const uint32_t version = t->matrixVersion();
    const Bounds& local = m_mesh->bounds();
    // Comparing the local bounds as well as the pointer catches a mesh changed in place, whose
    // address stays the same.
    if (!m_worldBoundsValid || m_worldBoundsVersion != version || m_worldBoundsMesh != m_mesh.get() ||
        !(m_worldBoundsOf == local)) {
        m_worldBounds = local.Transformed(t->localToWorldMatrix());
        m_worldBoundsOf = local;
        m_worldBoundsMesh = m_mesh.get();
        m_worldBoundsVersion = version;
        m_worldBoundsValid = true;
    }
    return m_worldBounds;
}

} // namespace engine
