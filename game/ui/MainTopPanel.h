#pragma once
#include "engine/core/Ref.h"
#include "game/race/GameState.h"
#include "game/ui/BaseGUIPanel.h"

#include <vector>

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace drift {

class DB;
class GDManager;
class GUIManager;
struct GeneratedTrackData;

// The garage's and the race's top bar: track number, gems, the selected car's multiplier, the
// hearts and the pause button during a race, the settings and tuning buttons before it. The back
// key asks to quit in the garage and pauses a race.
class MainTopPanel : public BaseGUIPanel {
public:
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<DB> dbManager;
    DI::Dependency<GUIManager> guiManager;

    engine::Ref<engine::Text> trackNumText;
    engine::Ref<engine::GameObject> settingsButtonGO;
    std::vector<engine::Ref<engine::GameObject>> moneyPanels;
    engine::Ref<engine::GameObject> gemsCountIcon, coinsCountIcon;
    engine::Ref<engine::GameObject> trackNumBasePanelGO;
    engine::Ref<engine::Text> speedText;
    engine::Ref<engine::GameObject> heartsPanel;
    engine::Ref<engine::Text> scoresMultiplyerText;
    engine::Ref<engine::GameObject> pauseButton;
    // Shown only with the developer tools on, like the speed readout.
    engine::Ref<engine::GameObject> tuningButtonGO;

    engine::GameObject* GetGemsCountIcon() const { return gemsCountIcon.get(); }
    engine::GameObject* GetCoinsCountIcon() const { return coinsCountIcon.get(); }

    // The settings dialog and the developer tuning panel, shown over whatever is on screen.
    void OpenSettings();
    void OpenTuning();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnGlobalBackButtonClick() override;

    void OnSettingsButtonClick();
    void OnTuningButtonClick();
    void OnPauseButtonClick();

    static void Register();
    DI_DECLARE_DEPENDENCIES();

private:
    void OnGameStateChanged(GameState state);
    void OnRaceLoadingFinished(const GeneratedTrackData& track);
    void OnPauseChanged(bool paused);
    void OnZombiesCounterChanged(int value);
    void RefreshPauseButton();
    void ShowTrackNum();
    // Upgrades and car changes move the multiplier without a state change: shown again when it differs.
    void ShowCarMultiplier();
    void Subscribe(bool subscribe);

    float m_shownMultiplier = -1;
};

} // namespace drift
