#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class RectTransform;
class Text;
} // namespace engine

namespace drift {

// One floating trick message: fades in, holds and fades out over liveTimeTotal while drifting up.
// Its sub-panel reuses it once it has outlived its time.
class DrivingTrickItem : public engine::Component {
public:
    float liveTimeTotal = 2;
    engine::Vector2 moveSpeed{0, 20};
    float currentLiveTime = 0;
    // Copied from a part of the panel's template, where references cannot reach: unset, the text is
    // the first one on the item or below it.
    engine::Ref<engine::Text> trickNameText;
    engine::Ref<engine::RectTransform> rectTransform;

    void SetupText(const std::string& text);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Register();

private:
    void FindWidgets();
};

} // namespace drift
