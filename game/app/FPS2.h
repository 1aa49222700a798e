#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/util/Utils.h"

namespace engine {
class Text;
}

namespace drift {

// A frame-rate readout: the last second's frames per second and their mean over 30 seconds.
class FPS2 : public engine::Component {
public:
    int frame = 0;
    float time = 0;
    float fps = 0;
    Utils::Average average{30};
    engine::Ref<engine::Text> targetText;

    void Update() override;

    static void Register();
};

} // namespace drift
