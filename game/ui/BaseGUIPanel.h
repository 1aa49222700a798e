#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/framework/DependencyInjector.h"

namespace engine {
class Button;
class GameObject;
} // namespace engine

namespace drift {

// The root component of every screen's template. GUIManager creates panels on demand, shows and
// hides them and routes the back key to them; a panel only switches its own object.
class BaseGUIPanel : public engine::Component, public DI::Injectable {
public:
    bool canReceiveGlobalBackButtonClick = false;
    // Lives over every scene and over the loading screen (the quit dialog): a scene load in the
    // background must not close it while it waits for an answer.
    bool keepAcrossScenes = false;

    static engine::Event<BaseGUIPanel*> onShowPanel;
    static engine::Event<BaseGUIPanel*> onHidePanel;

    virtual void Show();
    virtual void Hide();
    // False when the panel ignores the back key; otherwise reacts to it and returns true.
    bool ProcessGlobalBackButtonClick();
    virtual void OnGlobalBackButtonClick();
    void OnDestroy() override;
    void OnDisable() override;

    // A short shrink-and-grow of the pressed button (bound to buttons in templates).
    void PlayButtonPressAnimation(engine::Button* button);
    // Flies iconsCount copies of gemIcon from startPosition to endPosition (screen pixels).
    void PlayGemsAnimation(engine::Vector3 startPosition, engine::Vector3 endPosition, engine::GameObject* gemIcon,
                           int iconsCount);

    static void Register();

    static constexpr float PRESS_SCALE = 0.94f;

private:
    engine::Task ButtonPressAnimation(engine::Ref<engine::GameObject> button);
    engine::Task GemsAnimation(engine::Vector3 startPosition, engine::Vector3 endPosition,
                               engine::Ref<engine::GameObject> gemIcon, int iconsCount);

    // Buttons caught mid-animation when the panel hides get their size back.
    std::vector<engine::Ref<engine::GameObject>> m_pressedButtons;
};

} // namespace drift
