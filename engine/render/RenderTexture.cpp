/*
 * Keeps a render texture at least 1x1 and drops its GPU target when the sample count changes.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : Texture(std::max(width, 1), std::max(height, 1)), m_depth(depthBits), m_format(format) {}

void RenderTexture::setAntiAliasing(int samples) {
    // Rounds down: 6 gives 4, 0 gives 1.
    int s = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 1;
    if (s != m_samples) {
        m_samples = s;
        Release();
    }
}

} // namespace engine
