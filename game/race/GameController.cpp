/*
 * Runs one race from loading to its result. OnEnable starts InitRide, which fills the road record,
 * builds the track, spawns the player's car and a first bot, and applies the ambience. The first
 * input in Prestart fixes the random seed and clock and starts the racing state; Update meanwhile
 * spawns, removes and ranks bots. When the player finishes, the state handler stores either the
 * day's best or the campaign's progress and reward. The static pinnedStart, pinnedRoadSeed and
 * daily are inputs that must be set before InitRide reads them.
 */
#include "game/race/GameController.h"
#include "game/util/MissingContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "game/cars/Car.h"
#include "game/cars/CarBot.h"
#include "game/cars/InputPanel.h"
#include "game/cars/MyAutoCam.h"
#include "game/cars/ScoresController.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/race/AmbiencePresetsController.h"
#include "game/race/BezierSpline.h"
#include "game/race/IPlacableCar.h"
#include "game/race/RaceReward.h"
#include "game/race/RoadsideObjects.h"
#include "game/race/TrackBuilder.h"
#include "game/race/TrackGenerator.h"
#include "game/race/TrackPartHolder.h"
#include "game/progress/TryCatchPrefs.h"
#include "game/services/LeaderboardHelper.h"
#include "game/services/ResHelper.h"
#include "game/util/UtilsCommon.h"
#include "game/ui/GUIManager.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(GameController, DI::Injectable, gdManager, dbManager, guiManager)

GameController* GameController::s_instance = nullptr;
// Good for one race: InitRide takes the value and leaves this empty.
std::optional<RaceStartPoint> GameController::pinnedStart;
// Also taken once, while the road is being prepared; a daily challenge's own seed replaces it.
std::optional<unsigned> GameController::pinnedRoadSeed;
// Copied by InitRide, not taken, so later races stay on the daily until other code clears it.
std::optional<DailyChallenge> GameController::daily;

namespace {
// The day's best score, kept apart from the campaign's records.
long StoredDailyBest(int day) {
    // A score stored under another day's number counts as 0, so a new day needs no clearing step.
    if (TryCatchPrefs::GetInt(GameController::DAILY_BEST_DAY_KEY, -1) != day) return 0;
    return std::max(0, TryCatchPrefs::GetInt(GameController::DAILY_BEST_SCORE_KEY, 0));
}
} // namespace

float GameController::DailyScoresMultiplier() const {
    const JSONDataHolder* data = dataDict();
    // Outside a daily, or without design data, the factor is neutral.
    if (!m_daily || !data) return 1;
    const DailyChallengeSettings& s = m_daily->settings;
    // The default of CarMeta holds if no car has the daily's id.
    float m = CarMeta{}.baseScoresMult;
    for (const auto& c : data->cars)
        if (c.id == s.carId) m = c.baseScoresMult;
    // The position in this array is compared with the number of the upgrade's type, so the order
    // matters. A base of 1 with level 3 at 0.1 per level gives 1.3.
    const int levels[] = {s.engineLvl, s.wheelsLvl, s.turboLvl};
    for (int k = 0; k < 3; ++k) {
        if (levels[k] < 1) continue;
        for (const auto& u : data->carUpgrades)
            if (static_cast<int>(u.type) == k) {
                m += u.carMultiplierPerLvlIncrement * static_cast<float>(levels[k]);
                break;
            }
    }
    return m;
}
engine::Event<DrivingTricks> GameController::onDrivingTrickDone;

GameController::GameController()
    : scoresController(std::make_unique<ScoresController>()),
      botColors{engine::Color(0, 0, 1), engine::Color(0, 0, 0), engine::Color(0, 1, 1), engine::Color(0, 1, 0),
                engine::Color(1, 0, 0), engine::Color(1, 1, 1), engine::Color(1, 0.92f, 0.016f)} {
    // Gives each trick an entry up front, so the table also lists tricks not done yet.
    for (DrivingTricks t : ALL_DRIVING_TRICKS) tricksDone[t] = 0;
}

GameController::~GameController() {
    // Cleared only while it still points here: a newer controller may have registered itself
    // before this one goes.
    if (s_instance == this) s_instance = nullptr;
}

const JSONDataHolder* GameController::dataDict() const { return dbManager ? dbManager->dataHolder() : nullptr; }

UserDataController* GameController::userData() const { return gdManager ? gdManager->userDataController() : nullptr; }

void GameController::OnEnable() {
    // Comes first, because InitRide reaches the design data and the user's progress through the
    // injected managers.
    DI::DependencyInjector::MakeDependenciesInjected(this);
    // Reset before the task starts, since InitRide finishes by setting it to true.
    RideInitComplete = false;
    s_instance = this;
    StartTask(InitRide());
    InputPanel::onGettingInputChange.Subscribe(
        engine::Delegate<void(bool)>::Bind<&GameController::InputPanel_onGettingInputChange>(this));
    onGameStateChanged.Subscribe(
        engine::Delegate<void(GameState)>::Bind<&GameController::GameController_onGameStateChanged>(this));
}

void GameController::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
    // This event is static and can outlive the controller; a binding left behind would call into a
    // destroyed object.
    InputPanel::onGettingInputChange.Remove(
        engine::Delegate<void(bool)>::Bind<&GameController::InputPanel_onGettingInputChange>(this));
    onGameStateChanged.Remove(
        engine::Delegate<void(GameState)>::Bind<&GameController::GameController_onGameStateChanged>(this));
    // A controller destroyed in mid-race makes no further state change, so the racing flag is
    // lowered here.
    if (gdManager) gdManager->SetRacing(false);
}

void GameController::SetState(GameState newState) {
    // Setting the same state again raises nothing, so handlers run once per actual change.
    if (newState == m_currentState) return;
    m_currentState = newState;
    // The state and the racing flag are both updated before the event, so subscribers already see
    // the new values.
    if (gdManager) gdManager->SetRacing(newState == GameState::Racing);
    onGameStateChanged.Raise(newState);
}

void GameController::OnPlayerFinished() {
    // A wrecked car can touch a second wall in the same step; the race ends once.
    if (m_currentState == GameState::RaceFinished) return;
    engine::Log::Info("OnPlayerFinished!!!");
    SetState(GameState::RaceFinished);
}

void GameController::AddRaceGemsFrom(RaceCoinsSource source) {
    // Of these counters the finish handler passes only collectedGemsCount on to the race reward.
    switch (source) {
    case RaceCoinsSource::Coin: ++collectedCoinsCount; break;
    case RaceCoinsSource::Zombie: ++collectedZombiesCount; break;
    case RaceCoinsSource::Turn360: ++collectedTurn360Count; break;
    case RaceCoinsSource::Gem: ++collectedGemsCount; break;
    default: break;
    }
}

void GameController::RiseTrickDone(DrivingTricks trick) {
    // Counted before the event, so a subscriber reads a total that includes this trick.
    tricksDone[trick] += 1;
    onDrivingTrickDone.Raise(trick);
}

void GameController::InputPanel_onGettingInputChange(bool gettingInput) {
    // Only the first input starts the race; later presses and releases find another state and do
    // nothing.
    if (m_currentState == GameState::Prestart && gettingInput) {
        // Pinned before the state changes, so whatever the Racing subscribers draw at random
        // already comes from the race's seed.
        PinRaceStart();
        SetState(GameState::Racing);
    }
}

void GameController::PinRaceStart() {
    // A pinned start brings back its own seed and clock and is then used up. Otherwise both are
    // taken now and kept in m_startPoint, which has the form that pinnedStart accepts.
    if (m_pinned) {
        m_startPoint = *m_pinned;
        m_pinned.reset();
        engine::Time::Restore(m_startPoint.clock);
    } else {
        m_startPoint.raceSeed = engine::Random::NextSeed();
        m_startPoint.clock = engine::Time::Snapshot();
    }
    // From here the random sequence no longer depends on how many draws were made while waiting in
    // Prestart.
    engine::Random::Seed(m_startPoint.raceSeed);
    // Whatever the garage, the loading or earlier races did to the physics world must not steer this race.
    engine::Physics::ForgetHistory();
}

void GameController::GameController_onGameStateChanged(GameState newState) {
    if (newState != GameState::RaceFinished) return;
    if (m_daily) {
        // The campaign's track and progress are not the daily's business; the day's best is.
        long score = std::lround(scoresController->GetPlayerCurrentScore());
        // Compared with the best read when this ride was set up; an equal score writes nothing.
        if (score > m_dailyBestBefore) {
            // Day and score are written together, because StoredDailyBest ignores a score whose
            // day does not match.
            TryCatchPrefs::SetInt(DAILY_BEST_DAY_KEY, m_daily->day);
            // Capped so that the long fits an int.
            TryCatchPrefs::SetInt(DAILY_BEST_SCORE_KEY, int(std::min(score, 2000000000L)));
            TryCatchPrefs::Commit();
        }
        return;
    }
    UserDataController* progress = userData();
    if (!progress) return;
    Car* car = playerCar();
    // Three stars count only if the car is still alive at the finish.
    bool threeStarsAlive = scoresController->GetCurrentLevelScoresStars() == 3 && car && !car->isDead();
    // Progress moves on after such a win or after a bonus level, whatever its stars; otherwise the
    // same track stays current.
    if (threeStarsAlive || currentGameMode() == GameMode::BonusLvl) {
        progress->setCurrentTrack(progress->currentTrack() + 1);
        LeaderboardHelper::SendLeaderboardScore(LeaderboardHelper::LeaderboardType::TrackNum,
                                                progress->currentTrack());
    }
    // A save point: this handler runs before any result screen, so a won race and its reward survive
    // the game being closed or killed on that screen (the reward is paid at the next start).
    progress->pendingRaceReward =
        RaceReward::BaseGems(dataDict(), currentGameMode() == GameMode::BonusLvl,
                             m_currentTrackGenerationData.trackSettingsId, scoresController->GetCurrentLevelScoresStars(),
                             collectedGemsCount);
    // Saved last, so the new track number and the pending reward are written together. The reward
    // was worked out from the record of the road just driven, which moving the track number on
    // does not alter.
    progress->SaveUserDataLocalAndOnCloud();
}

// ---- ranking ----

std::vector<IPlacableCar*>& GameController::CollectPlacableCars() {
    // One member list is reused, so the returned reference holds only until the next call, and
    // UpdateCarPlaces may erase from it freely.
    std::vector<IPlacableCar*>& cars = m_placableCars;
    cars.clear();
    for (const auto& bot : carBotInstances)
        if (CarBot* b = bot.get()) cars.push_back(b);
    // The player is added last, and the ranking keeps the order of level cars, so on a tie the
    // bots place ahead.
    if (Car* car = playerCar()) cars.push_back(car);
    return cars;
}

int GameController::CarPosComparer(const IPlacableCar& x, const IPlacableCar& y) {
    float a = x.TPosition(), b = y.TPosition();
    int cmp = a < b ? -1 : (a > b ? 1 : 0);
    // Negated so that the car further along sorts first: 0.6 against 0.4 gives -1.
    return -cmp;
}

void GameController::UpdateCarPlaces() {
    if (m_currentState == GameState::RaceFinished) return;
    // Places are refreshed on every third frame only.
    if (engine::Time::frameCount() % 3 != 0) return;
    std::vector<IPlacableCar*>& cars = CollectPlacableCars();
    // Counted before the finished cars are taken out, as the count is where the numbering goes on.
    int finished = int(std::count_if(cars.begin(), cars.end(), [](IPlacableCar* c) { return c && c->Finished(); }));
    std::erase_if(cars, [](IPlacableCar* c) { return !c || c->Finished(); });
    // Stable: cars level on the road keep their order on every standard library (a replay recorded in
    // the browser ranks them as the desktop does). By insertion, for a field of a few cars:
    // std::stable_sort takes a buffer from the heap every time.
    for (size_t i = 1; i < cars.size(); ++i)
        for (size_t j = i; j > 0 && CarPosComparer(*cars[j], *cars[j - 1]) < 0; --j) std::swap(cars[j], cars[j - 1]);
    // Finished cars keep their places: with 2 finished, three cars still driving get 3, 4 and 5.
    int place = finished;
    for (IPlacableCar* c : cars) c->SetPlace(++place);
}

void GameController::Update() {
    // No car yet, or none could be spawned, so there is nothing to measure bots against.
    if (!carInstance()) return;
    SpawnBotsIfNeed();
    // Takes out bots destroyed since the last frame, before the list is walked again.
    DropDestroyedBots();
    DestroyBotsFarBehind();
    // The step before only asks the world to destroy bots, so a second pass takes them off the
    // list before the ranking.
    DropDestroyedBots();
    UpdateCarPlaces();
    ProcessTutorIfNeed();
}

void GameController::DropDestroyedBots() {
    std::erase_if(carBotInstances, [](const engine::Ref<CarBot>& b) {
        CarBot* bot = b.get();
        return !bot || bot->gameObject()->destroyQueued();
    });
}

// A bot merely overtaken stays; only one both behind on the road and far away goes.
void GameController::DestroyBotsFarBehind() {
    Car* car = playerCar();
    if (!car) return;
    const engine::Vector3 carPos = car->transform()->position();
    for (const auto& b : carBotInstances) {
        CarBot* bot = b.get();
        if (!bot) continue;
        // The margin of 0.01 is a share of the whole road, not a distance: 50 units on a road 5000
        // long.
        if (car->currentT > bot->currentT + 0.01f &&
            engine::Vector3::Distance(bot->transform()->position(), carPos) >= DISTANCE_DO_DESTROY_BOT_BEHIND_PLAYER)
            engine::World::Get().Destroy(bot->gameObject());
    }
}

// ---- bots ----

CarBot* GameController::GetNearestBotForward() const {
    Car* car = playerCar();
    if (!car) return nullptr;
    // Takes the first bot ahead in list order and compares no distances. New bots are placed
    // onward from the newest one, so earlier entries are expected to be nearer.
    for (const auto& b : carBotInstances)
        if (CarBot* bot = b.get(); bot && bot->currentT > car->currentT) return bot;
    return nullptr;
}

void GameController::SpawnBotsIfNeed() {
    if (currentGameMode() == GameMode::BonusLvl) return;
    const JSONDataHolder* data = dataDict();
    Car* car = playerCar();
    BezierSpline* center = RoadSplineCenter.get();
    if (!data || !car || !center) return;
    const TrackBotsSettings* settings = nullptr;
    for (const auto& s : data->trackBotsSettings)
        if (s.id == m_currentTrackGenerationData.botSettingsId) {
            settings = &s;
            break;
        }
    const float L = TotalTrackLength();
    // Written so that a NaN length is refused as well; L is a divisor below.
    if (!settings || !(L > 0)) return;
    // Distances become shares of the road: 300 units before the end of a road of 3000 would give
    // 0.9.
    const float finishCut = 1 - DISTANCE_FROM_FIRST_BOT_TO_FINISH_TO_STOP_SPAWN_BOTS / L;

    CarBot* last = nullptr;
    // The newest bot that still exists; the next one is placed from it.
    for (auto it = carBotInstances.rbegin(); it != carBotInstances.rend() && !last; ++it) last = it->get();

    BotSettings botSettings;
    if (!last) {
        // With no bot left, spawning starts again from the player's own place on the centre line.
        float startT = center->GetNearestT(car->transform()->position(), 0.001f);
        if (startT >= finishCut) return;
        botSettings.initialSide = engine::Mathf::Sign(engine::Random::Range(-1.f, 1.f));
        // The first track uses a fixed distance, so its first bot does not appear at a random one.
        float distance = m_currentTrackGenerationData.trackNum == 1
                             ? settings->distanceToSpawnFirstBotFirstLvl
                             : engine::Random::Range(settings->distanceToSpawnBotsSameSideMin,
                                                     settings->distanceToSpawnFirstBot);
        botSettings.spawnBotPositionTrackPart = center->GetTByDistance(startT, distance, 0.001f);
    } else {
        // A new bot waits until the player has come close enough to the newest one, and none is
        // added near the finish. Each call adds at most one, so the row grows as the player
        // advances.
        if (!(last->currentT < car->currentT + DISTANCE_FROM_FIRST_BOT_TO_PLAYER_TO_SPAWN_BOTS / L &&
              last->currentT < finishCut))
            return;
        const int n = int(carBotInstances.size());
        const int N = settings->maxBotOnOneSide;
        float side = engine::Mathf::Sign(engine::Random::Range(-1.f, 1.f));
        // Limits how many bots in a row share a side. With N = 2 and the last two both on side 1,
        // the sum is 2 and the new bot is sent to -1; a mixed pair sums to 0 and leaves the draw
        // alone. A vanished bot adds nothing, so it breaks the run.
        if (n >= N && N > 0) {
            float sum = 0;
            for (int i = n - N; i < n; ++i)
                if (CarBot* b = carBotInstances[size_t(i)].get()) sum += b->botSettings.initialSide;
            if (std::fabs(std::fabs(sum) - float(N)) < 0.001f) side = -engine::Mathf::Sign(sum);
        }
        botSettings.initialSide = side;
        float distance =
            engine::Random::Range(settings->distanceToSpawnBotsSameSideMin, settings->distanceToSpawnBotsSameSideMax);
        // The same-side distance has been drawn by now in either case, so changing sides uses one
        // more random number. Reordering these draws would change what a given seed produces.
        if (engine::Mathf::Sign(side) != engine::Mathf::Sign(last->botSettings.initialSide))
            distance = engine::Random::Range(settings->distanceToSpawnBotsOtherSideMin,
                                             settings->distanceToSpawnBotsOtherSideMax);
        botSettings.spawnBotPositionTrackPart = center->GetTByDistance(last->currentT, distance, 0.001f);
    }
    botSettings.botMaxSpeedPartOfPlayerSpeed = settings->directBotsMaxSpeedPart;
    SpawnBot(botSettings);
}

void GameController::SpawnBot(const BotSettings& botSettings) {
    const JSONDataHolder* data = dataDict();
    if (!data) return;
    // A copy, so the filters below leave the design data's own list whole.
    carsToSelect = data->cars;
    // The car the player drives (the daily's, or the one a locked selection fell back to).
    const int playerCarId = m_playerCarMeta.id;
    std::erase_if(carsToSelect, [&](const CarMeta& c) { return c.id == playerCarId; });
    CarBot* last = nullptr;
    for (auto it = carBotInstances.rbegin(); it != carBotInstances.rend() && !last; ++it) last = it->get();
    // Two bots spawned one after the other never share a model.
    if (last) std::erase_if(carsToSelect, [&](const CarMeta& c) { return c.id == last->carMetaId; });
    if (carsToSelect.empty()) {
        engine::Log::Error("SpawnBot: no car left for a bot");
        return;
    }
    const CarMeta car = UtilsCommon::GetRandom(carsToSelect);
    auto tpl = ResHelper::Load<engine::Template>(car.prefabPath);
    if (!tpl) return; // the loader has logged the missing template
    // Falls back to the centre line, which exists here because SpawnBotsIfNeed returns without it.
    engine::Vector3 pos = RoadSplineDrift ? RoadSplineDrift->GetPoint(botSettings.spawnBotPositionTrackPart)
                                          : RoadSplineCenter->GetPoint(botSettings.spawnBotPositionTrackPart);
    engine::Quaternion rot = engine::Quaternion::identity();
    if (auto* marker = spawnCarRoadMarker.get()) rot = marker->transform()->rotation();
    engine::GameObject* go = tpl->Instantiate(pos, rot);
    // Followers look for the player's car by its tag; a bot made from the same template must not pass.
    if (go->CompareTag("Player")) go->setTag("Untagged");
    // The same template can carry both Car and CarBot; the player's part is switched off here, and
    // SpawnPlayerCar does the opposite.
    if (Car* asPlayer = go->GetComponent<Car>()) asPlayer->setEnabled(false);
    CarBot* bot = go->GetComponent<CarBot>();
    if (!bot) {
        engine::Log::Error("SpawnBot: the template " + car.prefabPath + " has no CarBot");
        engine::World::Get().Destroy(go);
        return;
    }
    bot->setEnabled(true);
    bot->SetupBotSettings(botSettings);
    // A bot added during the race starts at its top speed; one added earlier is not given a speed
    // here.
    if (m_currentState == GameState::Racing) bot->setCurrentSpeed(bot->MaxSpeed);
    // The next SpawnBot reads this id to avoid repeating the model.
    bot->carMetaId = car.id;
    carBotInstances.push_back(bot);
}

// ---- tutorial hint ----

void GameController::ProcessTutorIfNeed() {
    if (m_currentState != GameState::Racing || m_currentTrackGenerationData.trackNum != 1) return;
    // Leaves a nearly stopped clock alone; the interpolation below would otherwise set time moving
    // again.
    if (engine::Time::timeScale() <= 0.01f) return;
    Car* car = playerCar();
    if (!car) return;
    // The counter rises when the hand appears, so the fourth appearance ends on the next update,
    // and time runs at normal speed from then on.
    if (handShowedCounter > 3) {
        engine::Time::setTimeScale(1);
        if (auto* hand = handInstance.get()) hand->SetActive(false);
        return;
    }
    if (!handInstance) {
        if (auto tpl = ResHelper::Load<engine::Template>(HAND_PREFAB)) {
            engine::GameObject* hand = tpl->Instantiate();
            auto* cam = engine::World::Get().FindObjectOfType<MyAutoCam>();
            if (engine::GameObject* holder = cam ? cam->tapPositionHolder.get() : nullptr)
                hand->transform()->SetParent(holder->transform(), false);
            hand->transform()->setLocalPosition({});
            hand->transform()->setLocalRotation(engine::Quaternion::identity());
            // Starts hidden, so the test below counts the first showing too.
            hand->SetActive(false);
            handInstance = hand;
        }
    }
    CarBot* bot = GetNearestBotForward();
    // The hint appears when the bot ahead is closer than 70 units and on the side the player's car
    // is steering for.
    bool show = bot && engine::Vector3::Distance(bot->transform()->position(), car->transform()->position()) < 70 &&
                engine::Mathf::Sign(bot->targetSideShift) == engine::Mathf::Sign(car->targetDistanceFromSpline);
    engine::GameObject* hand = handInstance.get();
    // Counts changes from hidden to shown, not the frames for which the hand stays visible.
    if (show && hand && !hand->activeSelf()) ++handShowedCounter;
    if (hand) hand->SetActive(show);
    float dt = engine::Time::deltaTime();
    // Slows towards a tenth of normal speed and recovers with ten times the rate. At a dt of 0.02
    // the first slowing step goes from 1 to 0.82.
    float scale = show ? engine::Mathf::Lerp(engine::Time::timeScale(), 0.1f, dt * 10)
                       : engine::Mathf::Lerp(engine::Time::timeScale(), 1.f, dt * 100);
    engine::Time::setTimeScale(scale);
}

// ---- start-up ----

const CarMeta* GameController::FindCarMeta(int id) const {
    const JSONDataHolder* data = dataDict();
    if (!data) return nullptr;
    for (const auto& c : data->cars)
        if (c.id == id) return &c;
    return nullptr;
}

void GameController::SpawnPlayerCar() {
    const JSONDataHolder* data = dataDict();
    UserDataController* progress = userData();
    if (!data || data->cars.empty()) {
        engine::Log::Error("SpawnPlayerCar: no cars in the design data");
        return;
    }
    const CarMeta* meta = progress ? FindCarMeta(progress->LastSelectedCarId) : nullptr;
    // The daily's car replaces the player's selection, and the unlock test below is skipped for
    // it.
    if (m_daily) meta = FindCarMeta(m_daily->settings.carId); // every player drives the same car
    // progress is safe to use without a test here: outside a daily, meta can only be set if
    // progress exists.
    if (!meta || (!m_daily && !progress->IsCarUnlocked(meta->id))) {
        meta = nullptr;
        // The fallback is the first unlocked car in the data's order, then simply the first car. A
        // daily whose car id is unknown takes this path too.
        if (progress)
            for (const auto& c : data->cars)
                if (progress->IsCarUnlocked(c.id)) {
                    meta = &c;
                    break;
                }
        if (!meta) meta = &data->cars.front();
    }
    // Kept by value; SpawnBot uses its id to leave the player's model out of the draw.
    m_playerCarMeta = *meta;
    auto tpl = ResHelper::Load<engine::Template>(meta->prefabPath);
    // The old car and both references go even if the new template is missing, so nothing goes on
    // with the previous car.
    if (auto* old = m_carInstance.get()) engine::World::Get().Destroy(old);
    m_carInstance.reset();
    m_playerCar.reset();
    if (!tpl) {
        // A race without the player's car cannot be played (the loader has logged why).
        MissingContent::Report("the template of the player's car \"" + meta->prefabPath + "\" is missing");
        return;
    }

    engine::Vector3 pos;
    engine::Quaternion rot = engine::Quaternion::identity();
    if (auto* marker = spawnCarRoadMarker.get()) {
        pos = marker->transform()->position();
        rot = marker->transform()->rotation();
    }
    engine::GameObject* go = tpl->Instantiate(pos, rot);
    m_carInstance = go;
    m_playerCar = go->GetComponent<Car>();
    if (auto* asBot = go->GetComponent<CarBot>()) asBot->setEnabled(false);
    if (Car* car = m_playerCar.get()) {
        const JSONDataHolder* colors = dataDict();
        if (m_daily && colors) {
            // A colour id that is not in the list leaves the template's own colour.
            for (const auto& color : colors->carColors)
                if (color.id == m_daily->settings.colorId) car->ApplyColor(color.color);
        } else if (progress)
            if (const CarColor* color = progress->GetLastSelectedCorColorForCar(meta->id)) car->ApplyColor(color->color);
    } else {
        engine::Log::Error("SpawnPlayerCar: the template " + meta->prefabPath + " has no Car");
    }
}

engine::Task GameController::InitRide() {
    // Moved into the member at once, so a pinned start applies to this ride alone.
    m_pinned = std::exchange(pinnedStart, std::nullopt);
    m_daily = daily;
    // The settings are read afresh from the design data, replacing whatever the caller had put
    // there.
    if (m_daily && dataDict()) m_daily->settings = dataDict()->dailyChallenge;
    // Read once here; the finish handler decides against this value whether the score is a new
    // best.
    if (m_daily) m_dailyBestBefore = StoredDailyBest(m_daily->day);
    m_startPoint = {};
    m_startPoint.loadSeed = m_pinned ? m_pinned->loadSeed : engine::Random::NextSeed();
    // Comes first, because the track parts, the bot settings and the ambience preset are all
    // looked up from the record it fills.
    co_await LoadOrGenerateCurrentPatternSequence();
    // After the road, whether it was generated (from its own seed) or read back.
    engine::Random::Seed(m_startPoint.loadSeed);
    co_await SpawnCurrentTrack();
    // Needs the built road before it, and has to precede the bots, which are placed from the
    // player's position.
    SpawnPlayerCar();
    SpawnBotsIfNeed();
    // The presets live in their own scene object; a scene that does not link them gets the live one.
    if (!ambiencePresetsController) ambiencePresetsController = engine::World::Get().FindObjectOfType<AmbiencePresetsController>();
    if (auto* ambience = ambiencePresetsController.get())
        ambience->ApplyAmbientPreset(m_currentTrackGenerationData.ambientPresetId);
    // Set before the event, so a subscriber that checks it finds loading complete.
    RideInitComplete = true;
    onRaceLoadingFinished.Raise(m_currentTrackGenerationData); // guarded per subscriber
}

engine::Task GameController::LoadOrGenerateCurrentPatternSequence() {
    const JSONDataHolder* data = dataDict();
    if (!data) {
        engine::Log::Error("LoadOrGenerateCurrentPatternSequence: the design data is not loaded");
        // Leaves the track record as it was.
        co_return;
    }
    TrackGenerationContext context;
    context.dataHolder = data;
    UserDataController* progress = userData();
    // Without user progress the road of track 1 is prepared.
    context.currentTrack = progress ? progress->currentTrack() : 1;
    context.useDebugGameMode = useDebugGameMode;
    // Taken here even if the daily branch below puts its own seed in its place.
    context.seed = std::exchange(pinnedRoadSeed, std::nullopt);
    context.debugGameMode = debugGameMode;
    context.spawnFirstRoadMarker = spawnFirstRoadMarker;
    DB* db = dbManager.get();
    // Missing settings come back as a default-constructed value, so the generator always receives
    // an object.
    context.getTrackSettingsByNum = [db](int n) {
        const TrackGenerationSettings* s = db ? db->GetTrackSettingsByNum(n) : nullptr;
        return s ? *s : TrackGenerationSettings{};
    };
    context.getBotSettingsByTrackNum = [db](int n) {
        const TrackBotsSettings* s = db ? db->GetBotSettingsByTrackNum(n) : nullptr;
        return s ? *s : TrackBotsSettings{};
    };
    // Captured as references that are tested on use, since generation is a task and a spline could
    // be gone when the planner runs.
    engine::Ref<BezierSpline> center = RoadSplineCenter, drift = RoadSplineDrift;
    context.planTrackObjects = [center, drift, data](GeneratedTrackData& record,
                                                     const std::vector<TrackPartHolder*>& parts,
                                                     const TrackGenerationSettings& settings) {
        BezierSpline* c = center.get();
        if (!c) return;
        // The centre line stands in when there is no drift line.
        const BezierSpline* d = drift.get() ? drift.get() : c;
        RoadsideObjects planner(record, *c, *d);
        planner.UpdateDecorations(parts, data->decorationSets);
        planner.UpdateRoadObjects(record.gameMode, settings);
    };
    if (m_daily) {
        // Generated from the date every time, and never stored: the campaign's record stays.
        context.currentTrack = m_daily->settings.trackSettingsNum;
        // Set after the pinned seed was taken, so the date alone decides a daily's road.
        context.seed = m_daily->RoadSeed();
        TrackGenerator generator(std::move(context));
        co_await generator.Generate(m_currentTrackGenerationData);
        // Returns before the save callback is set up and before the path that loads or stores the
        // campaign's record.
        co_return;
    }
    engine::Ref<GDManager> gd = gdManager.get();
    context.saveUserDataLocalAndOnCloud = [gd] {
        if (auto* g = gd.get())
            if (auto* p = g->userDataController()) p->SaveUserDataLocalAndOnCloud();
    };
    co_await TrackGenerator::LoadOrGenerateCurrentPatternSequence(std::move(context), m_currentTrackGenerationData);
}

engine::Task GameController::SpawnCurrentTrack() {
    m_builtParts.clear();
    co_await TrackBuilder::SpawnTrackParts(m_currentTrackGenerationData.generatedTrack, spawnFirstRoadMarker,
                                           m_builtParts);
    engine::GameObject* holder = engine::GameObject::Create("Decorations");
    m_decorationsHolder = holder;
    // Decorations and road objects are spawned from separate lists under one holder, and an empty
    // list is skipped.
    if (!m_currentTrackGenerationData.decorPositions.empty())
        co_await RoadsideObjects::SpawTrackObjects(m_currentTrackGenerationData.decorPositions, m_decorationsHolder);
    if (!m_currentTrackGenerationData.objectsPositions.empty())
        co_await RoadsideObjects::SpawTrackObjects(m_currentTrackGenerationData.objectsPositions, m_decorationsHolder);
    co_await engine::NextFrame{};
    if (BezierSpline* spline = RoadSplineCenter.get()) {
        std::vector<TrackPartHolder*> parts;
        // Parts that no longer exist are left out of the joined line.
        for (auto& p : m_builtParts)
            if (auto* h = p.get()) parts.push_back(h);
        // Joins the parts' centre lines into the scene's spline. InitRide places the first bot by
        // distance along it, so this must be done before the task returns.
        TrackBuilder::UpdateSplineFromTrackParts(*spline, parts,
                                                 [](TrackPartHolder& h) { return h.centerSpline.get(); });
    }
}

void GameController::Register() {
    // The static inputs pinnedStart, pinnedRoadSeed and daily are not registered, so code has to
    // set them.
    engine::ComponentRegistry::Get()
        .Add<GameController>("GameController")
        .Field("useDebugGameMode", &GameController::useDebugGameMode)
        .Field("debugGameMode", &GameController::debugGameMode)
        .Field("cheatImmortal", &GameController::cheatImmortal)
        .Field("spawnCarRoadMarker", &GameController::spawnCarRoadMarker)
        .Field("spawnFirstRoadMarker", &GameController::spawnFirstRoadMarker)
        .Field("RoadSplineDrift", &GameController::RoadSplineDrift)
        .Field("RoadSplineCenter", &GameController::RoadSplineCenter)
        .Field("PlayerImmuneDuration", &GameController::PlayerImmuneDuration)
        .Field("ambiencePresetsController", &GameController::ambiencePresetsController);
}

} // namespace drift
