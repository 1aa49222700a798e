#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

namespace drift {

// Makes one UI rectangle follow the size of another (a frame around a text that grows), with a
// fixed margin added.
class SizeSetter : public engine::Component {
public:
    engine::Ref<engine::RectTransform> source;
    engine::Ref<engine::RectTransform> target;
    bool setWidth = false;
    bool setHeight = false;
    float additionalWidth = 0;
    float additionalHeight = 0;

    void Update() override;

    static void Register();
};

} // namespace drift
