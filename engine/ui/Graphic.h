#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

class RectTransform;
class UIAtlas;
class UIMesh;

// What a graphic draws into this frame.
struct UIDrawContext {
    UIMesh& mesh;
    UIAtlas& atlas;
    float alpha = 1.f; // from the CanvasGroups above
};

// Something drawn in a RectTransform's rectangle: the base of Image, RawImage and Text. With
// raycastTarget set it also catches the pointer, so nothing behind it receives the press.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Multiplied into color; buttons and other selectables show their state with it.
    Color tint = Color::white();

    RectTransform* rectTransform() const;
    virtual void Populate(UIDrawContext& ctx) = 0;

protected:
    Color FinalColor(float alpha) const;
    // Local point to screen pixels.
    Vector2 ToScreen(Vector2 local) const;
    // Screen pixels per local unit along the object's x and y axes.
    Vector2 PixelScale() const;
    // Rotation-free (only scale and translation) to screen, so pixel snapping is safe.
    bool IsAxisAligned() const;
};

} // namespace engine
