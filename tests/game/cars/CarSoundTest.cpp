// A car's voice: the gem run that climbs a scale, and the engine's pitch curve.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "game/cars/CarSound.h"
#include "support/WorldFixture.h"

namespace {

class CarSoundTest : public WorldFixture {};

TEST_F(CarSoundTest, GemsInQuickSuccessionClimbAndAPauseStartsTheRunAgain) {
    auto* sound = engine::GameObject::Create("car")->AddComponent<drift::CarSound>();
    std::vector<int> chain;
    for (int gem = 0; gem < 4; ++gem) {
        sound->PlayGem();
        chain.push_back(sound->gemChain());
        RunSeconds(0.3);
    }
    RunSeconds(1.0); // longer than a run allows
    sound->PlayGem();
    chain.push_back(sound->gemChain());
    EXPECT_EQ(chain, (std::vector<int>{0, 1, 2, 3, 0}));

    for (int gem = 0; gem < 40; ++gem) {
        sound->PlayGem();
        Frames(2);
    }
    EXPECT_EQ(sound->gemChain(), 14) << "a long run stays at the top of its scale";
}

TEST_F(CarSoundTest, TheEngineRisesFromIdleToItsTopPitchAndStaysThere) {
    auto* sound = engine::GameObject::Create("car")->AddComponent<drift::CarSound>();
    EXPECT_FLOAT_EQ(sound->EnginePitch(0), sound->idlePitch);
    EXPECT_FLOAT_EQ(sound->EnginePitch(sound->topSpeedForPitch), sound->topPitch);
    EXPECT_FLOAT_EQ(sound->EnginePitch(400), sound->topPitch);
    float last = 0;
    for (float kmh = 0; kmh <= 220; kmh += 20) {
        EXPECT_GT(sound->EnginePitch(kmh), last) << kmh;
        last = sound->EnginePitch(kmh);
    }
}

} // namespace
