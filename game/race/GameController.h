#pragma once
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/cars/BotSettings.h"
#include "game/cars/CarBot.h"
#include "game/cars/DrivingTricks.h"
#include "game/framework/DependencyInjector.h"
#include "game/design_data/DesignRecords.h"
#include "game/race/DailyChallenge.h"
#include "game/race/GameMode.h"
#include "game/race/GameState.h"
#include "game/race/GeneratedTrackData.h"
#include "game/race/RaceStartPoint.h"

namespace drift {

class AmbiencePresetsController;
class BezierSpline;
class Car;
class DB;
class GDManager;
class GUIManager;
class IPlacableCar;
class ScoresController;
class TrackPartHolder;
class UserDataController;

// The race controller of the "Main" scene: restores or generates the track, builds the road and the
// player car, runs the race states, counts gems and tricks and ranks the cars. One per race scene;
// it owns the track record, the counters and the objects it spawned, which end with the scene.
class GameController : public engine::Component, public DI::Injectable {
public:
    enum class RaceCoinsSource : int { Coin = 0, Zombie = 1, Turn360 = 2, Gem = 3 };

    static constexpr float DISTANCE_DO_DESTROY_BOT_BEHIND_PLAYER = 50;
    static constexpr float DISTANCE_FROM_FIRST_BOT_TO_PLAYER_TO_SPAWN_BOTS = 200;
    static constexpr float DISTANCE_FROM_FIRST_BOT_TO_FINISH_TO_STOP_SPAWN_BOTS = 180;
    static constexpr const char* HAND_PREFAB = "ResAB/FX/HandHolder";

    GameController();
    ~GameController() override;

    static GameController* Instance() { return s_instance; }

    // Set by a replay before the race scene loads: the next race builds the road from `pinnedRoadSeed`
    // and starts from `pinnedStart` (both taken by that race).
    static std::optional<RaceStartPoint> pinnedStart;
    static std::optional<unsigned> pinnedRoadSeed;
    // While set, the race scene builds this day's challenge instead of the campaign's track.
    static std::optional<DailyChallenge> daily;
    bool isDaily() const { return m_daily.has_value(); }
    const DailyChallenge* dailyChallenge() const { return m_daily ? &*m_daily : nullptr; }
    int dailyDay() const { return m_daily ? m_daily->day + 1 : 0; }
    // The day's best score before this attempt (0 when none).
    long dailyBestBefore() const { return m_dailyBestBefore; }
    float DailyScoresMultiplier() const;
    static constexpr const char* DAILY_BEST_DAY_KEY = "dailyBestDay";
    static constexpr const char* DAILY_BEST_SCORE_KEY = "dailyBestScore";
    // The seeds and clock this race started from (the clock once the start press came).
    const RaceStartPoint& startPoint() const { return m_startPoint; }

    bool useDebugGameMode = false;
    GameMode debugGameMode = GameMode::OneWay;
    bool cheatImmortal = false;

    GameState currentState() const { return m_currentState; }
    engine::GameObject* carInstance() const { return m_carInstance.get(); }
    Car* playerCar() const { return m_playerCar.get(); }
    // Live bots in spawn order; entries turn null when their object is destroyed until the next
    // frame step drops them.
    std::vector<engine::Ref<CarBot>> carBotInstances;

    engine::Ref<engine::GameObject> spawnCarRoadMarker;
    engine::Ref<engine::GameObject> spawnFirstRoadMarker;

    engine::Event<GameState> onGameStateChanged;
    engine::Event<const GeneratedTrackData&> onRaceLoadingFinished;
    bool RideInitComplete = false;

    engine::Ref<BezierSpline> RoadSplineDrift;
    engine::Ref<BezierSpline> RoadSplineCenter;

    std::unique_ptr<ScoresController> scoresController;
    std::vector<engine::Color> botColors;

    DI::Dependency<GDManager> gdManager;
    DI::Dependency<DB> dbManager;
    DI::Dependency<GUIManager> guiManager;

    const GeneratedTrackData& currentTrackGenerationData() const { return m_currentTrackGenerationData; }
    GeneratedTrackData& currentTrackGenerationData() { return m_currentTrackGenerationData; }

    int collectedGemsCount = 0;
    int collectedCoinsCount = 0;
    int collectedZombiesCount = 0;
    int collectedTurn360Count = 0;

    const CarMeta& playerCarMeta() const { return m_playerCarMeta; }
    engine::GameObject* decorationsHolder() const { return m_decorationsHolder.get(); }

    float PlayerImmuneDuration = 3;
    engine::Ref<AmbiencePresetsController> ambiencePresetsController;

    std::map<DrivingTricks, int> tricksDone;
    std::vector<CarMeta> carsToSelect;
    static engine::Event<DrivingTricks> onDrivingTrickDone;

    int handShowedCounter = 0;
    engine::Ref<engine::GameObject> handInstance;

    GameMode currentGameMode() const { return m_currentTrackGenerationData.gameMode; }
    float TotalTrackLength() const { return m_currentTrackGenerationData.trackLength; }
    // Null until the design data is loaded.
    const JSONDataHolder* dataDict() const;
    UserDataController* userData() const;

    void SetState(GameState newState);
    void OnPlayerFinished();
    void AddRaceGemsFrom(RaceCoinsSource source);
    void RiseTrickDone(DrivingTricks trick);

    // Places every unfinished car after the finished ones, front first; one frame in three.
    void UpdateCarPlaces();
    // Descending by parameter along the road: negative when x is ahead of y.
    static int CarPosComparer(const IPlacableCar& x, const IPlacableCar& y);

    // (Re)creates the player's car at spawnCarRoadMarker from the selected (or first unlocked) car.
    void SpawnPlayerCar();
    // Places at most one bot ahead: the first a set distance before the player, then each next one
    // beyond the last while the last is less than 200 ahead of the player and not near the finish.
    void SpawnBotsIfNeed();
    void SpawnBot(const BotSettings& botSettings);
    // The oldest bot still ahead of the player, or none.
    CarBot* GetNearestBotForward() const;

    // The first track's slow-motion hint: a hand over the tap point while a bot ahead shares the
    // player's side of the road.
    void ProcessTutorIfNeed();

    engine::Task InitRide();
    engine::Task LoadOrGenerateCurrentPatternSequence();
    engine::Task SpawnCurrentTrack();

    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    void InputPanel_onGettingInputChange(bool gettingInput);
    void GameController_onGameStateChanged(GameState newState);

    static void Register();

    DI_DECLARE_DEPENDENCIES();

private:
    // Fills m_placableCars, reused every ranking.
    std::vector<IPlacableCar*>& CollectPlacableCars();
    void DropDestroyedBots();
    void DestroyBotsFarBehind();
    const CarMeta* FindCarMeta(int id) const;

    static GameController* s_instance;

    void PinRaceStart();

    GameState m_currentState = GameState::Prestart;
    RaceStartPoint m_startPoint;
    std::optional<RaceStartPoint> m_pinned;
    std::optional<DailyChallenge> m_daily;
    long m_dailyBestBefore = 0;
    engine::Ref<engine::GameObject> m_carInstance;
    engine::Ref<Car> m_playerCar;
    GeneratedTrackData m_currentTrackGenerationData;
    CarMeta m_playerCarMeta;
    engine::Ref<engine::GameObject> m_decorationsHolder;
    std::vector<engine::Ref<TrackPartHolder>> m_builtParts;
    std::vector<IPlacableCar*> m_placableCars;
};

} // namespace drift
