#pragma once
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "game/framework/DependencyInjector.h"
#include "game/ui/BaseGUIPanel.h"

namespace drift {

class GDManager;
class GUIManager;

// The race screen's touch panel: reads touch 0 each frame and raises onGettingInputChange on every
// edge of "pressing inside the steering area". The race controller and the player car subscribe to
// the static event; the panel knows neither.
class InputPanel : public BaseGUIPanel {
public:
    static constexpr float maxScreenPartForX = 0.7f;
    // Half-width cap, in pixels, of the horizontal input scale.
    static constexpr float MAX_X_INPUT_HALF_WIDTH = 250.f;

    DI::Dependency<GDManager> gdManager;
    DI::Dependency<GUIManager> guiManager;

    engine::Rect inputField;
    engine::Ref<engine::GameObject> animationPanel;
    bool lastFrameGotInput = false;
    engine::Vector2 startTouchPosition;
    engine::Vector2 currentTouchPosition;

    static engine::Event<bool> onGettingInputChange;
    static float XInput;
    static bool IsGettingInput;
    static engine::Vector2 JoystickInput;
    static float joystickInputMaxScreenSize;

    void OnEnable() override;
    void Update() override;

    // For an on-screen joystick widget's press/release binding.
    void Joystick_OnGettingInputChange(bool gettingInput);

    // The statics back to their program-start values (tests).
    static void ResetStatics();
    static void Register();

    DI_DECLARE_DEPENDENCIES();

private:
    bool QuitDialogShown() const;
};

} // namespace drift
