#pragma once
#include "engine/core/Component.h"
#include "game/cars/DrivingTricks.h"
#include "game/framework/DependencyInjector.h"
#include "game/race/GameState.h"

namespace drift {

class GDManager;
class GameController;
class SettingsManager;

// The race's soundtrack: garage music before the start, race music while racing, the finish
// fanfare, the trick stingers, and the music ducked while the game is paused. Lives beside the race
// controller of the "Main" scene and follows its events.
class RaceSounds : public engine::Component, public DI::Injectable {
public:
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<SettingsManager>
        settingsManager; // made here, so the sound volume applies from the garage on

    float garageMusicVolume = 0.4f;
    float raceMusicVolume = 0.45f;
    float finishedMusicVolume = 0.25f;
    float pausedMusicBusVolume = 0.3f;

    void Start() override;
    void OnDestroy() override;

    void OnGameStateChanged(GameState state);
    void OnPauseChanged(bool paused);
    void OnDrivingTrickDone(DrivingTricks trick);

    static void Register();

    DI_DECLARE_DEPENDENCIES();

private:
    GameController* m_race = nullptr;
    bool m_subscribed = false;
};

} // namespace drift
