#pragma once
#include "engine/render/Texture.h"

namespace engine {

// Stored as 8-bit RGBA on the GPU either way; the name says what the content asked for.
enum class RenderTextureFormat { RGBA32, BGRA32 };

// An off-screen target a camera draws into and the UI shows (the showroom). The GPU target is
// made on the first frame that uses it; with more than one anti-aliasing sample it is drawn
// multisampled and resolved into the texture after the camera's pass.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24, RenderTextureFormat format = RenderTextureFormat::RGBA32);

    int depth() const { return m_depth; }
    RenderTextureFormat format() const { return m_format; }
    int antiAliasing() const { return m_samples; }
    // 1 (none), 2, 4 or 8; takes effect when the GPU target is next made.
    void setAntiAliasing(int samples);
    // Drops the GPU target; the next use makes it again.
    void Release() { SetGpu(nullptr); }

private:
    int m_depth;
    RenderTextureFormat m_format;
    int m_samples = 1;
};

} // namespace engine
