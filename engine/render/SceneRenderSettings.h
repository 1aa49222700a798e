#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

// Sets the global render settings (ambient, fog, sky gradient) when its object is enabled, so a
// scene file can carry its own lighting mood.
class SceneRenderSettings : public Component {
public:
    Color ambientLight{0.45f, 0.48f, 0.55f, 1};
    bool fog = false;
    Color fogColor{0.75f, 0.8f, 0.88f, 1};
    float fogStart = 50;
    float fogEnd = 300;
    Color skyTopColor{0.32f, 0.55f, 0.86f, 1};
    Color skyBottomColor{0.85f, 0.9f, 0.95f, 1};

    void Apply() const;
    void OnEnable() override { Apply(); }
};

} // namespace engine
