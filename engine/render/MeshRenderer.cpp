#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"

namespace engine {

Bounds MeshRenderer::bounds() const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    if (!m_mesh) return {m.MultiplyPoint3x4({}), {}};
    return m_mesh->bounds().Transformed(m);
}

} // namespace engine
