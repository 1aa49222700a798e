#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ui/GUIList.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace drift {

// The race HUD's hearts row and the live score (on a bonus level, the gems collected instead).
class HPSubPanel : public engine::Component {
public:
    engine::Ref<engine::GameObject> heartsParent;
    engine::Ref<engine::GameObject> heartsPrefab;
    engine::Ref<engine::GameObject> scoresPanelGO;
    engine::Ref<engine::GameObject> bonusGemsPanelGO;
    engine::Ref<engine::Text> scoresValueText;
    engine::Ref<engine::Text> bonusGemsValueText;
    // The gems picked up so far, shown by the score on a normal track too.
    engine::Ref<engine::GameObject> raceGemsPanelGO;
    engine::Ref<engine::Text> raceGemsValueText;
    GUIList<int> heartsList;

    void OnEnable() override;
    void Update() override;

    static void Register();
};

} // namespace drift
