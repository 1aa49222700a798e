#pragma once
#include <memory>

#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

namespace engine {

class UITexture;

// Shows a texture in the rectangle: a UITexture, or a GL texture made by someone else (a 3D
// render target). Without either it draws its colour.
class RawImage : public Graphic {
public:
    // Texture coordinates shown, origin at the picture's lower-left corner.
    Rect uvRect{0, 0, 1, 1};

    void SetTexture(std::shared_ptr<const UITexture> texture);
    const std::shared_ptr<const UITexture>& texture() const { return m_texture; }
    // A GL texture name owned elsewhere (render targets store rows bottom-up; pass
    // firstRowIsTop = true for pictures uploaded top row first). 0 clears it.
    void SetExternalTexture(unsigned glTextureId, bool firstRowIsTop = false);
    unsigned externalTexture() const { return m_external; }

    void Populate(UIDrawContext& ctx) override;

private:
    std::shared_ptr<const UITexture> m_texture;
    unsigned m_external = 0;
    bool m_externalTopFirst = false;
};

} // namespace engine
