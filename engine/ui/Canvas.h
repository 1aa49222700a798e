#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {

// A screen-space overlay: the root of a UI tree, drawn over the 3D frame. Canvases draw in
// ascending sortingOrder (equal orders in the order they were enabled); inside one, objects draw
// in sibling order, children after their parent. A Canvas below another Canvas is simply part of
// its parent's tree.
class Canvas : public Component {
public:
    int sortingOrder = 0;

    bool isRootCanvas() const;
    // Screen pixels per canvas unit (the CanvasScaler on the same object, else 1).
    float scaleFactor() const;
    // The screen in canvas units.
    Vector2 canvasSize() const;
    // Places the root canvas over the screen; the UI pass calls it first.
    void UpdateRootTransform();

    Canvas();
    ~Canvas() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The enabled root canvases in drawing order (back to front).
    static std::vector<Canvas*> RootCanvasesInOrder();
    // The same into a list the caller keeps (every frame, without allocating).
    static void RootCanvasesInOrder(std::vector<Canvas*>& out);

private:
    long m_enableSerial = 0;
};

} // namespace engine
