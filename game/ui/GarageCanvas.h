#pragma once
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/race/GameState.h"
#include "game/ui/BaseCanvas.h"

#include <vector>

namespace drift {

class DB;
class GDManager;
struct JSONDataHolder;

// The "Main" scene's screen root: once the race controller has the ride ready it brings up the
// garage panels, asks for privacy consent and offers the starter car where due, then lifts the
// loading screen. It follows the race: the place badge while racing, the pause dialog when the game
// pauses mid-race, the result screen at the finish.
class GarageCanvas : public BaseCanvas {
public:
    DI::Dependency<GDManager> m_gdManager;
    DI::Dependency<DB> m_dbManager;

    static engine::Event<> onGarageGUILoaded;
    static std::vector<engine::Action> callbackOnLoadGarageGUI;
    static void AddActionOnGarageGUILoaded(engine::Action callback);

    // Per garage scene: a new garage (after a race or a shop visit) may offer the car again.
    int lastTrackNumCarOfferShowed = 0;
    const JSONDataHolder* dataDict() const;
    bool garageLoaded() const { return m_loaded; }

    // The starter-car offer rule: tracks 2, 3, 6, 9, ... 18, once per track, while the car is locked.
    static bool ShouldOfferStarterCar(int trackNum, int lastTrackNumShowed, bool carUnlocked);

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Register();
    DI_DECLARE_DEPENDENCIES();

private:
    engine::Task LoadGarage();
    void ShowInitialPanels();
    void CheckPrivacy();
    void CheckStarterCarOffer();
    void OnGameStateChanged(GameState state);
    void OnPauseRequestedInRace();
    void Subscribe(bool subscribe);

    bool m_loaded = false;
};

} // namespace drift
