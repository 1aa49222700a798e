/*
 * Turns the first touch into static steering values that other code can read without knowing the
 * panel. Update recomputes the press state, then XInput from the pointer's place on the screen and
 * JoystickInput from the drag since the touch began. The event is raised last, so a listener that
 * reads the statics sees this frame's values.
 */
#include "game/cars/InputPanel.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UISystem.h"
#include "game/design_data/GDManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/QuitPanel.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(InputPanel, BaseGUIPanel, gdManager, guiManager)

engine::Event<bool> InputPanel::onGettingInputChange;
float InputPanel::XInput = 0;
bool InputPanel::IsGettingInput = false;
engine::Vector2 InputPanel::JoystickInput;
float InputPanel::joystickInputMaxScreenSize = 0.1f;

// Also drops the event's subscribers, so they must subscribe again afterwards. The values repeat
// the definitions above and must stay equal to them.
void InputPanel::ResetStatics() {
    onGettingInputChange.Clear();
    XInput = 0;
    IsGettingInput = false;
    JoystickInput = {};
    joystickInputMaxScreenSize = 0.1f;
}

void InputPanel::OnEnable() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    // The lower three quarters of the screen; the top quarter belongs to the HUD buttons.
    inputField = {0, 0, float(engine::Input::screenWidth()), 0.75f * float(engine::Input::screenHeight())};
    if (auto* panel = animationPanel.get()) panel->SetActive(false);
}

bool InputPanel::QuitDialogShown() const { return QuitPanel::AnyShown(); }

void InputPanel::Update() {
    // While the dialog is up the statics keep their last values and no change is raised.
    if (QuitDialogShown()) return;
    IsGettingInput = false;
    const float screenW = float(engine::Input::screenWidth());
    // A 1080 pixel wide screen gives 378, capped to 250; a 600 pixel one gives 210.
    const float halfWidth = std::min(MAX_X_INPUT_HALF_WIDTH, screenW * maxScreenPartForX * 0.5f);

    if (engine::Input::touchCount() == 0) {
        JoystickInput = {};
    } else {
        engine::Touch touch = engine::Input::GetTouch(0);
        // A press on a button (the HUD's, the log console's) is that button's, never a steering press.
        if (!engine::UISystem::IsPointerOverUI() && inputField.Contains(touch.position + touch.deltaPosition)) {
            IsGettingInput = true;
            float pointerX = engine::Input::mousePosition().x;
            // Measured from the screen centre: with width 1080 and half-width 250, a pointer at
            // 665 gives 0.5.
            XInput = halfWidth > 0 ? engine::Mathf::Clamp((pointerX - 0.5f * screenW) / halfWidth, -1.f, 1.f) : 0.f;
            if (touch.phase == engine::TouchPhase::Began)
                startTouchPosition = touch.position;
            else if (touch.phase != engine::TouchPhase::Canceled && touch.phase != engine::TouchPhase::Ended)
                currentTouchPosition = touch.position;
            // Drag length for full deflection: 108 pixels on a 1080 pixel wide screen, so a 54
            // pixel drag gives 0.5. Both axes use the width, which keeps equal drags equal.
            float full = joystickInputMaxScreenSize * screenW;
            engine::Vector2 drag = currentTouchPosition - startTouchPosition;
            JoystickInput = full > 0 ? engine::Vector2{engine::Mathf::Clamp(drag.x / full, -1.f, 1.f),
                                                       engine::Mathf::Clamp(drag.y / full, -1.f, 1.f)}
                                     : engine::Vector2{};
        } else {
            XInput = 0;
        }
    }
    // Comparing with the previous frame raises the event once per press and once per release, not
    // while a press is held.
    if (IsGettingInput != lastFrameGotInput) onGettingInputChange.Raise(IsGettingInput);
    lastFrameGotInput = IsGettingInput;
}

// Raises directly, without changing IsGettingInput or filtering out repeats.
void InputPanel::Joystick_OnGettingInputChange(bool gettingInput) { onGettingInputChange.Raise(gettingInput); }

void InputPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<InputPanel>("InputPanel")
        .Inherit("BaseGUIPanel")
        .Field("animationPanel", &InputPanel::animationPanel);
}

} // namespace drift
