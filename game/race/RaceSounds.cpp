/*
 * Turns race events into music and short effects. Start subscribes to three sources (the race
 * state, the pause flag and the driving tricks), then calls the first two handlers once by hand;
 * from there the audio changes only when an event arrives. OnDestroy takes back those
 * subscriptions with delegates bound the same way and returns the music bus to full volume. m_race
 * may be null, and the handlers allow for it.
 */
#include "game/race/RaceSounds.h"

#include "engine/audio/Audio.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/cars/Car.h"
#include "game/design_data/GDManager.h"
#include "game/progress/SettingsManager.h"
#include "game/race/GameController.h"
#include "game/util/Sounds.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(RaceSounds, DI::Injectable, gdManager, settingsManager)

namespace {
using StateHandler = engine::Delegate<void(GameState)>;
using PauseHandler = engine::Delegate<void(bool)>;
using TrickHandler = engine::Delegate<void(DrivingTricks)>;

void PlayStinger(const char* path, float volume) {
    engine::PlayParams p;
    p.volume = volume;
    p.priority = Sounds::PRIORITY_EFFECT + 10;
    engine::Audio::Get().Play(path, p);
}
} // namespace

void RaceSounds::Start() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    // Loading the clips up front keeps the first play of a sound from having to load it in
    // mid-race.
    for (const char* path : Sounds::ALL)
        engine::Audio::Get().LoadClip(path);
    // The controller on the same object is preferred; Instance() covers a RaceSounds placed on
    // another one.
    m_race = gameObject()->GetComponent<GameController>();
    if (!m_race) m_race = GameController::Instance();
    if (m_race)
        m_race->onGameStateChanged.Subscribe(StateHandler::Bind<&RaceSounds::OnGameStateChanged>(this));
    if (GDManager* gd = gdManager.get())
        gd->onPauseChanged.Subscribe(PauseHandler::Bind<&RaceSounds::OnPauseChanged>(this));
    GameController::onDrivingTrickDone.Subscribe(TrickHandler::Bind<&RaceSounds::OnDrivingTrickDone>(this));
    m_subscribed = true;
    // The events report only later changes, so the present state and pause are applied by hand;
    // without this the garage music would not start.
    OnGameStateChanged(m_race ? m_race->currentState() : GameState::Prestart);
    OnPauseChanged(gdManager && gdManager->isPaused());
}

void RaceSounds::OnDestroy() {
    // When the component is destroyed before Start ran, there is nothing to remove and the music
    // bus is left alone.
    if (!m_subscribed) return;
    // m_race is compared, not dereferenced: the controller may already be gone, and the stored
    // pointer would then dangle.
    if (GameController* race = GameController::Instance(); race && race == m_race)
        race->onGameStateChanged.Remove(StateHandler::Bind<&RaceSounds::OnGameStateChanged>(this));
    if (GDManager* gd = gdManager.get())
        gd->onPauseChanged.Remove(PauseHandler::Bind<&RaceSounds::OnPauseChanged>(this));
    // This event is static and outlives the scene, so a handler left behind would be called on a
    // destroyed object.
    GameController::onDrivingTrickDone.Remove(TrickHandler::Bind<&RaceSounds::OnDrivingTrickDone>(this));
    // The next scene chooses its own music; a pause never outlives its race.
    engine::Audio::Get().SetBusVolume(engine::AudioBus::Music, 1, 0.3f);
}

void RaceSounds::OnGameStateChanged(GameState state) {
    auto& audio = engine::Audio::Get();
    switch (state) {
    case GameState::Prestart:
        audio.PlayMusic(Sounds::MUSIC_GARAGE, garageMusicVolume, 1.0f);
        break;
    case GameState::Racing:
        audio.PlayMusic(Sounds::MUSIC_RACE, raceMusicVolume, 0.8f);
        break;
    case GameState::RaceFinished: {
        audio.PlayMusic(Sounds::MUSIC_RACE, finishedMusicVolume, 0.6f);
        Car* car = m_race ? m_race->playerCar() : nullptr;
        // A crash already made its own noise; only a real finish gets the fanfare.
        if (car && car->Finished() && !car->isDead()) PlayStinger(Sounds::FINISH, 0.8f);
        break;
    }
    }
}

void RaceSounds::OnPauseChanged(bool paused) {
    // Game sounds hold by themselves (the game clock stands still); the music only steps back.
    engine::Audio::Get().SetBusVolume(engine::AudioBus::Music, paused ? pausedMusicBusVolume : 1.f, 0.25f);
}

void RaceSounds::OnDrivingTrickDone(DrivingTricks trick) {
    if (trick == DrivingTricks::CloseCall) PlayStinger(Sounds::CLOSE_CALL, 0.6f);
    if (trick == DrivingTricks::NearMiss) PlayStinger(Sounds::NEAR_MISS, 0.6f);
}

void RaceSounds::Register() {
    engine::ComponentRegistry::Get()
        .Add<RaceSounds>("RaceSounds")
        .Field("garageMusicVolume", &RaceSounds::garageMusicVolume)
        .Field("raceMusicVolume", &RaceSounds::raceMusicVolume)
        .Field("finishedMusicVolume", &RaceSounds::finishedMusicVolume)
        .Field("pausedMusicBusVolume", &RaceSounds::pausedMusicBusVolume);
}

} // namespace drift
