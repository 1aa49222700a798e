#pragma once
// Internal to the render folder: the GL ES 3 backend's overlay pass (the interface over the frame).
#include <cstdint>

namespace engine {

class Shader;
struct OverlayPass;

// The overlay's shader (compiled by the backend like the others, never looked up by name).
const Shader& GlOverlayShader();

// One small shader, one streamed vertex buffer a draw, one draw call a batch, scissor for clipped
// batches. Its GL objects are made at the first draw and the GL state it changes is put back.
class GlOverlay {
public:
    GlOverlay() = default;
    ~GlOverlay();
    GlOverlay(const GlOverlay&) = delete;
    GlOverlay& operator=(const GlOverlay&) = delete;

    // False when the GL objects could not be made (logged once).
    bool Draw(const OverlayPass& pass);

private:
    bool Init();

    uint64_t m_generation = 0;
    bool m_failed = false;
    unsigned m_program = 0, m_vao = 0, m_vbo = 0, m_ibo = 0;
    int m_uScreen = -1, m_uTexture = -1;
};

} // namespace engine
