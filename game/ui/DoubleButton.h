#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
} // namespace engine

namespace drift {

// A two-state switch drawn as two buttons of which exactly one is visible: the active one in the
// active state. A click on the visible button shows the other one.
class DoubleButton : public engine::Component {
public:
    engine::Ref<engine::Button> activeStateButton;
    engine::Ref<engine::Button> passiveStateButton;
    std::vector<engine::Ref<engine::GameObject>> additionalActiveObjects;
    std::vector<engine::Ref<engine::GameObject>> additionalPassiveObjects;

    bool IsActiveState() const;
    void SetActiveState(bool active);
    void OnActiveButtonClick();
    void OnPassiveButtonClick();

    void OnEnable() override;
    void OnDisable() override;

    static void Register();

private:
    void Listen(bool on);
};

} // namespace drift
