#pragma once
#include <vector>

namespace engine {

class UIAtlas;
class UIMesh;

// Draws a UIMesh with OpenGL ES 3.0: one small shader, one vertex buffer per frame, one draw per
// batch, scissor for clipped batches. GL objects are made on the first Draw (in the GL context
// current then) and the GL state it changes is put back afterwards. The only UI code that calls
// GL besides the texture name queue.
class UIRenderer {
public:
    UIRenderer() = default;
    // Never calls GL: the context may already be gone. Call Release() while it is current.
    ~UIRenderer() = default;
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // False when the GL objects could not be made (logged once).
    bool Draw(const UIMesh& mesh, UIAtlas& atlas, int width, int height, unsigned framebuffer);
    void Release();

    // GL texture names of dropped UITextures, deleted inside the next Draw.
    static void QueueTextureDelete(unsigned name);

private:
    bool Init(UIAtlas& atlas);
    // Only when glyphs were added since the last upload, unless forced.
    void UploadAtlas(UIAtlas& atlas, bool force = false);

    bool m_ready = false, m_failed = false;
    struct Program {
        unsigned program = 0;
        int uScreen = -1, uTexture = -1;
    };
    Program m_programs[2]; // rounded rectangles only, everything else
    unsigned m_vao = 0, m_vbo = 0, m_ibo = 0, m_atlasTexture = 0;
};

} // namespace engine
