#pragma once
#include "engine/core/Ref.h"
#include "game/util/InterfaceLanguage.h"
#include "game/framework/DependencyInjector.h"
#include "game/ui/BaseGUIPanel.h"

namespace drift {

class DoubleButton;
class GDManager;
class SettingsManager;
struct UserSettings;

// The player's settings dialog: graphics quality and vibration (kept in the progress record, saved
// when the dialog closes), sound on or off, ghosts on or off and the interface language (device
// preferences, stored at once). Each row is a DoubleButton whose visible button shows the current state.
class SettingsPanel : public BaseGUIPanel {
public:
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<SettingsManager> settingsManager;

    engine::Ref<DoubleButton> qualityButtons;   // active: low quality
    engine::Ref<DoubleButton> vibrateOnButtons; // active: vibration on
    engine::Ref<DoubleButton> soundOnButtons;   // active: sound on
    engine::Ref<DoubleButton> ghostsOnButtons;  // active: ghosts on
    engine::Ref<DoubleButton> languageButtons;  // active: Russian, passive: English

    UserSettings* userSettings() const;

    void UpdateControls();
    void OnSetHighQualbuttonClick();
    void OnSetLowQualButtonClick();
    void OnVibrationOnButtonClick();
    void OnVibrationOffButtonClick();
    void OnSoundOnButtonClick();
    void OnSoundOffButtonClick();
    void OnGhostsOnButtonClick();
    void OnGhostsOffButtonClick();
    void OnEnglishButtonClick();
    void OnRussianButtonClick();
    void OnBackButtonClick();
    void SaveAndHide();
    void OnGlobalBackButtonClick() override;

    void OnEnable() override;

    static void Register();

    DI_DECLARE_DEPENDENCIES();

private:
    void SetSoundVolume(float volume);
    void ChooseLanguage(SystemLanguage language);
};

} // namespace drift
