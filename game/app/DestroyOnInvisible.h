#pragma once
#include "engine/core/Component.h"
#include "engine/render/VisibilityListener.h"

namespace drift {

// Removes an object once the cameras have seen it and it has left their view again (debris the
// car has passed). An object that was never seen stays.
class DestroyOnInvisible : public engine::Component, public engine::VisibilityListener {
public:
    bool destroyRoot = false;
    bool visible = false;

    void OnBecameVisible() override;
    void OnBecameInvisible() override;

    static void Register();
};

} // namespace drift
