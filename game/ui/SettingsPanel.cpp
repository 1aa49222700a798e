/*
 * Fills the dialog's buttons from the current settings when it is enabled, then lets each click
 * write its setting directly. Quality and vibration change the progress record in memory and are
 * handed to storage by SaveAndHide, while sound, ghosts and language go through the settings
 * manager's own values. The click handlers do not call UpdateControls, so a setting changed
 * elsewhere while the dialog is open is not picked up by them.
 */
#include "game/ui/SettingsPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/EventBindings.h"
#include "game/design_data/GDManager.h"
#include "game/framework/TimeHelper.h"
#include "game/progress/SettingsManager.h"
#include "game/progress/UserDataController.h"
#include "game/ui/DoubleButton.h"
#include "game/ui/LocalizationManager.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(SettingsPanel, BaseGUIPanel, gdManager, settingsManager)

namespace {
constexpr float CLOSE_DELAY = 0.1f;
}

// Points into the progress record itself, so a write through it changes the record at once. Null
// without a manager or progress record; callers must check.
UserSettings* SettingsPanel::userSettings() const {
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    return progress ? &progress->userSettings : nullptr;
}

void SettingsPanel::OnEnable() {
    // Has to run before UpdateControls, which reads both managers; without them it would show
    // fallback states.
    DI::DependencyInjector::MakeDependenciesInjected(this);
    UpdateControls();
}

void SettingsPanel::UpdateControls() {
    // Without a progress record these two rows keep whatever state they had.
    if (UserSettings* s = userSettings()) {
        if (auto* b = qualityButtons.get()) b->SetActiveState(s->IsLowQuality);
        if (auto* b = vibrateOnButtons.get()) b->SetActiveState(s->VibrateOn);
    }
    // Any volume above zero counts as on, so 0.3 shows the same as 1. Without a settings manager,
    // sound and ghosts both show as on.
    if (auto* b = soundOnButtons.get())
        b->SetActiveState(!settingsManager || settingsManager->soundVolume()->GetValue() > 0.f);
    if (auto* b = ghostsOnButtons.get()) b->SetActiveState(!settingsManager || settingsManager->ghostsOn()->GetValue());
    // Reads the language in use rather than the saved choice, so an automatically selected one
    // shows correctly too. Every language but Russian shows the passive side.
    if (auto* b = languageButtons.get()) b->SetActiveState(LocalizationManager::currentLanguage() == SystemLanguage::Russian);
}

void SettingsPanel::OnSetHighQualbuttonClick() {
    UserSettings* s = userSettings();
    if (!s) return;
    s->IsLowQuality = false;
    // The record stores low quality but the call takes the opposite flag: IsLowQuality false
    // passes true here, and the low-quality handler passes false.
    if (gdManager) gdManager->UpdateQualitySettings(!s->IsLowQuality);
}

void SettingsPanel::OnSetLowQualButtonClick() {
    UserSettings* s = userSettings();
    if (!s) return;
    s->IsLowQuality = true;
    if (gdManager) gdManager->UpdateQualitySettings(!s->IsLowQuality);
}

void SettingsPanel::OnVibrationOnButtonClick() {
    if (UserSettings* s = userSettings()) s->VibrateOn = true;
}

void SettingsPanel::OnVibrationOffButtonClick() {
    if (UserSettings* s = userSettings()) s->VibrateOn = false;
}

// The switch knows only 1 and 0: turning sound off and on again gives full volume, not the earlier
// level.
void SettingsPanel::SetSoundVolume(float volume) {
    if (settingsManager) settingsManager->soundVolume()->SetValue(volume);
}

void SettingsPanel::OnSoundOnButtonClick() { SetSoundVolume(1.f); }

void SettingsPanel::OnSoundOffButtonClick() { SetSoundVolume(0.f); }

void SettingsPanel::OnGhostsOnButtonClick() {
    if (settingsManager) settingsManager->ghostsOn()->SetValue(true);
}

void SettingsPanel::OnGhostsOffButtonClick() {
    if (settingsManager) settingsManager->ghostsOn()->SetValue(false);
}

void SettingsPanel::ChooseLanguage(SystemLanguage chosen) {
    if (settingsManager) {
        settingsManager->selectedLanguage()->SetValue(chosen);
        // The player's choice from now on wins over the system language.
        settingsManager->autoSelectLanguage()->SetValue(false);
    }
    // Runs even without a settings manager: the language still changes, but this method then
    // records no choice.
    LocalizationManager::SetLanguage(chosen);
}

void SettingsPanel::OnEnglishButtonClick() { ChooseLanguage(SystemLanguage::English); }

void SettingsPanel::OnRussianButtonClick() { ChooseLanguage(SystemLanguage::Russian); }

void SettingsPanel::OnBackButtonClick() {
    // The panel may be destroyed during the delay, so the callback holds a Ref and checks it
    // instead of capturing this.
    engine::Ref<SettingsPanel> self = this;
    TimeHelper::AddCallback(CLOSE_DELAY, [self] {
        if (SettingsPanel* panel = self.get()) panel->SaveAndHide();
    });
}

// The one place in the dialog where quality and vibration are sent to storage, so each way of
// closing it here goes through this method. Without a progress record the panel still hides.
void SettingsPanel::SaveAndHide() {
    if (UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr)
        progress->SaveUserDataLocalAndOnCloud();
    Hide();
}

// Closes at once, without the short delay of the on-screen button.
void SettingsPanel::OnGlobalBackButtonClick() { SaveAndHide(); }

void SettingsPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<SettingsPanel>("SettingsPanel")
        .Inherit("BaseGUIPanel")
        .Field("qualityButtons", &SettingsPanel::qualityButtons)
        .Field("vibrateOnButtons", &SettingsPanel::vibrateOnButtons)
        .Field("soundOnButtons", &SettingsPanel::soundOnButtons)
        .Field("ghostsOnButtons", &SettingsPanel::ghostsOnButtons)
        .Field("languageButtons", &SettingsPanel::languageButtons);
    // The handlers are registered under plain strings, so renaming a method leaves its key
    // unchanged; the lower-case b in "OnSetHighQualbuttonClick" is part of the key.
    auto& b = engine::EventBindings::Get();
    b.Add<SettingsPanel>("SettingsPanel", "OnSetHighQualbuttonClick", &SettingsPanel::OnSetHighQualbuttonClick);
    b.Add<SettingsPanel>("SettingsPanel", "OnSetLowQualButtonClick", &SettingsPanel::OnSetLowQualButtonClick);
    b.Add<SettingsPanel>("SettingsPanel", "OnVibrationOnButtonClick", &SettingsPanel::OnVibrationOnButtonClick);
    b.Add<SettingsPanel>("SettingsPanel", "OnVibrationOffButtonClick", &SettingsPanel::OnVibrationOffButtonClick);
    b.Add<SettingsPanel>("SettingsPanel", "OnSoundOnButtonClick", &SettingsPanel::OnSoundOnButtonClick);
    b.Add<SettingsPanel>("SettingsPanel", "OnSoundOffButtonClick", &SettingsPanel::OnSoundOffButtonClick);
    b.Add<SettingsPanel>("SettingsPanel", "OnGhostsOnButtonClick", &SettingsPanel::OnGhostsOnButtonClick);
    b.Add<SettingsPanel>("SettingsPanel", "OnGhostsOffButtonClick", &SettingsPanel::OnGhostsOffButtonClick);
    b.Add<SettingsPanel>("SettingsPanel", "OnEnglishButtonClick", &SettingsPanel::OnEnglishButtonClick);
    b.Add<SettingsPanel>("SettingsPanel", "OnRussianButtonClick", &SettingsPanel::OnRussianButtonClick);
    b.Add<SettingsPanel>("SettingsPanel", "OnBackButtonClick", &SettingsPanel::OnBackButtonClick);
}

} // namespace drift
