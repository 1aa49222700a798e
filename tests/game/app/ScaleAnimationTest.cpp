/*
 * Checks a component that pulses an object's scale as a sine of game time, and the random phase it
 * can pick at start. The tests step frames and compare the scale with the same formula.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/app/ScaleAnimation.h"
#include "support/GameFixture.h"

using drift::ScaleAnimation;

namespace {

class ScaleAnimationTest : public GameFixture {
protected:
    void TearDown() override {
        // The pause test ends with the global time scale at 0, so it is put back to 1 here.
        engine::Time::setTimeScale(1);
        GameFixture::TearDown();
    }
};

TEST_F(ScaleAnimationTest, PulsesOnGameTimeAndStandsStillWhilePaused) {
    auto* anim = engine::GameObject::Create("Gem")->AddComponent<ScaleAnimation>();
    anim->timeScale = 2;
    anim->magnitude = 0.25f;
    anim->phase = 0.5f;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        // At time 0.25, for example, the sine is of 0.25 * 2 + 0.5 = 1, so the scale is about
        // 0.8415 * 0.25 + 1 = 1.21.
        float expected = std::sin(engine::Time::time() * 2 + 0.5f) * 0.25f + 1;
        ASSERT_NEAR(anim->transform()->localScale().x, expected, 1e-5f) << "frame " << i;
        ASSERT_EQ(anim->transform()->localScale(), anim->scale);
        ASSERT_EQ(anim->scale.y, anim->scale.x);
        ASSERT_EQ(anim->scale.z, anim->scale.x);
    }
    engine::Vector3 before = anim->scale;
    engine::Time::setTimeScale(0);
    Frames(10);
    EXPECT_EQ(anim->scale, before);
}

TEST_F(ScaleAnimationTest, RandomPhaseIsDrawnOnceAtStartWithinAHalfTurnEachWay) {
    engine::Random::Seed(7);
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        auto* anim = engine::GameObject::Create("Gem")->AddComponent<ScaleAnimation>();
        anim->randomPhase = true;
        // 10 lies outside the half-turn range, so the checks below fail if the preset phase is
        // kept.
        anim->phase = 10;
        Frames(1);
        float drawn = anim->phase;
        EXPECT_GE(drawn, -3.1415927f);
        EXPECT_LE(drawn, 3.1415927f);
        differs |= drawn != 0;
        Frames(1);
        EXPECT_EQ(anim->phase, drawn);
    }
    EXPECT_TRUE(differs);
}

} // namespace
