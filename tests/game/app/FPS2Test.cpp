/*
 * Runs FPS2 at a steady 60 frames per second and checks the text it writes, first while its
 * average fills up and then while the game is paused.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/app/FPS2.h"
#include "support/GameFixture.h"

using drift::FPS2;

namespace {

class FPS2Test : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        auto* go = engine::GameObject::Create("FPS");
        text = go->AddComponent<engine::Text>();
        fps = go->AddComponent<FPS2>();
        fps->targetText = text;
    }
    void TearDown() override {
        // The time scale is global, so a paused test must not leave it at 0 for the next one.
        engine::Time::setTimeScale(1);
        GameFixture::TearDown();
    }
    engine::Text* text = nullptr;
    FPS2* fps = nullptr;
};

// Sixty float frame times of 1/60 s add up to just under a second, so a measurement closes every
// 61st frame (61 frames in 1.0167 s: still 60 per second).
constexpr int kPeriod = 61;

TEST_F(FPS2Test, SteadySixtyShowsSixtyAndAnAverageClimbingTwoPerSecond) {
    Frames(1);
    EXPECT_EQ(text->text(), "fps:0, avg:0") << "written every frame, before the first second too";
    // With the frame above this makes 60 frames, one short of closing the first measurement.
    Frames(kPeriod - 2);
    EXPECT_EQ(text->text(), "fps:0, avg:0");
    Frames(1);
    // The average divides by its full window of 30 from the start: one reading of 60 gives 60 / 30
    // = 2, and after 30 readings it reaches 60.
    EXPECT_EQ(text->text(), "fps:60, avg:2");
    EXPECT_EQ(fps->frame, 0);
    for (int second = 2; second <= 30; ++second) {
        Frames(kPeriod);
        ASSERT_NEAR(fps->average.average(), 2.f * float(second), 0.01f) << "second " << second;
    }
    EXPECT_EQ(text->text(), "fps:60, avg:60");
    Frames(kPeriod * 5);
    EXPECT_EQ(text->text(), "fps:60, avg:60") << "the window is full";
}

TEST_F(FPS2Test, PausedGameFreezesTheNumbers) {
    Frames(kPeriod * 2);
    ASSERT_EQ(text->text(), "fps:60, avg:4");
    engine::Time::setTimeScale(0);
    RunSeconds(3);
    EXPECT_EQ(text->text(), "fps:60, avg:4");
    // The second measurement closed on the last frame before the pause, leaving time at 0, and
    // paused frames add nothing to it.
    EXPECT_EQ(fps->time, 0.f);
}

} // namespace
