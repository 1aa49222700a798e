#pragma once
// Internal to the render folder: the GL ES 3 backend's overlay pass (the interface over the frame).
#include <cstdint>

namespace engine {

class Shader;
struct OverlayPass;

// The overlay's shaders (compiled by the backend like the others, never looked up by name): the
// one for every mode, and the one for rounded rectangles alone, which never reads the texture.
const Shader& GlOverlayShader(bool textured = true);

// Two small shaders, one streamed vertex buffer a draw, a draw call per run of one shader in a
// batch, scissor for clipped batches. Its GL objects are made at the first draw and the GL state it changes is put back.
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
    struct Program {
        unsigned program = 0;
        int uScreen = -1, uTexture = -1;
    };
    Program m_programs[2]; // rounded rectangles only, everything else
    unsigned m_vao = 0, m_vbo = 0, m_ibo = 0;
};

} // namespace engine
