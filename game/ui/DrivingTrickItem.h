#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class RectTransform;
class Text;
class Transform;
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
    // the last one on the item or below it; the ones before it are its shadows.
    engine::Ref<engine::Text> trickNameText;
    engine::Ref<engine::RectTransform> rectTransform;

    void SetupText(const std::string& text);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Register();

private:
    void FindWidgets();
    static void CollectTexts(engine::Transform* t, std::vector<engine::Text*>& out);

    // Every text of the item (the message and its shadows), each with the alpha it was made with.
    std::vector<std::pair<engine::Ref<engine::Text>, float>> m_texts;
};

} // namespace drift
