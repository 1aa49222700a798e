#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/framework/DependencyInjector.h"

namespace engine {
class GameObject;
}

namespace drift {

class BaseCounterAnimator;
class DB;
class GDManager;
class GUIManager;

// The gem counter of the top bar: jumps to the player's gems when shown and eases to every change.
class TopSubPanel : public engine::Component, public DI::Injectable {
public:
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<DB> dbManager;
    DI::Dependency<GUIManager> guiManager;
    engine::Ref<BaseCounterAnimator> hardMoneyText;
    engine::Ref<BaseCounterAnimator> softMoneyText;
    engine::Ref<engine::GameObject> settingsButton;

    void OnEnable() override;
    void OnDisable() override;
    void OnSettingsButtonClick();

    static void Register();
    DI_DECLARE_DEPENDENCIES();

private:
    void OnHardMoneyChanged(int value);
    void OnSoftMoneyChanged(int value);
};

} // namespace drift
