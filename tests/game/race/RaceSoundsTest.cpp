// The race's soundtrack follows its states and steps back while paused.
#include "game/race/RaceSounds.h"

#include "engine/audio/Audio.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "game/util/Sounds.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

namespace {

// A plain alias of GameFixture that gives these tests their own suite name.
class RaceSoundsTest : public GameFixture {};

TEST_F(RaceSoundsTest, GarageAndRaceHaveTheirOwnMusicAndAPauseDucksIt) {
    // The asset root is set before any state change can ask for music.
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    auto& audio = engine::Audio::Get();
    // Runs without an audio device, so the test needs no sound hardware.
    audio.Start({.useDevice = false});
    auto* sounds = engine::GameObject::Create("race")->AddComponent<drift::RaceSounds>();

    sounds->OnGameStateChanged(drift::GameState::Prestart);
    EXPECT_EQ(audio.currentMusic(), drift::Sounds::MUSIC_GARAGE);
    sounds->OnGameStateChanged(drift::GameState::Racing);
    EXPECT_EQ(audio.currentMusic(), drift::Sounds::MUSIC_RACE);
    sounds->OnGameStateChanged(drift::GameState::RaceFinished);
    EXPECT_EQ(audio.currentMusic(), drift::Sounds::MUSIC_RACE) << "the race music plays on, quieter";

    sounds->OnPauseChanged(true);
    // Pausing lowers the Music bus alone; the UI bus stays at 1.
    EXPECT_FLOAT_EQ(audio.busVolume(engine::AudioBus::Music), sounds->pausedMusicBusVolume);
    EXPECT_FLOAT_EQ(audio.busVolume(engine::AudioBus::UI), 1);
    sounds->OnPauseChanged(false);
    EXPECT_FLOAT_EQ(audio.busVolume(engine::AudioBus::Music), 1);
    // Stops the track, so it does not play on in the shared audio object after the test.
    audio.StopMusic(0);
}

} // namespace
