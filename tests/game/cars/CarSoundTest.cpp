// A car's voice: the gem run that climbs a scale, and the engine's pitch curve.
#include "game/cars/CarSound.h"

#include "DrivingFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/cars/CarBot.h"
#include "game/framework/TimeHelper.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

namespace {

class CarSoundTest : public GameFixture {};

TEST_F(CarSoundTest, GemsInQuickSuccessionClimbAndAPauseStartsTheRunAgain) {
    auto* sound = engine::GameObject::Create("car")->AddComponent<drift::CarSound>();
    std::vector<int> chain;
    for (int gem = 0; gem < 4; ++gem) {
        sound->PlayGem();
        chain.push_back(sound->gemChain());
        RunSeconds(0.3);
    }
    // The loop has already waited 0.3 s after the fourth gem, so the fifth comes about 1.3 s after
    // it and is back at step 0.
    RunSeconds(1.0); // longer than a run allows
    sound->PlayGem();
    chain.push_back(sound->gemChain());
    EXPECT_EQ(chain, (std::vector<int>{0, 1, 2, 3, 0}));

    // This run goes on from the gem at step 0 above, two frames apart. Without a limit it would
    // reach step 40; it has to hold at 14 and not wrap round to the bottom.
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
    // Starting from 0 also demands that the idle pitch is above zero. Each step must be strictly
    // higher, the one from 200 to 220 included, so the curve may not go flat by 200 km/h:
    // topSpeedForPitch has to stay above that for this loop to pass.
    float last = 0;
    for (float kmh = 0; kmh <= 220; kmh += 20) {
        EXPECT_GT(sound->EnginePitch(kmh), last) << kmh;
        last = sound->EnginePitch(kmh);
    }
}

class CarSoundRaceTest : public drivingtest::DrivingFixture {};

TEST_F(CarSoundRaceTest, BotsSoundQuieterThanThePlayerAndFadeWithTheirDistance) {
    engine::GameObject::Create("TimeHelper")->AddComponent<drift::TimeHelper>();
    auto* gc = StartRace();
    Frames(120); // the field fills ahead before the start
    auto* player = gc->carInstance()->GetComponent<drift::CarSound>();
    ASSERT_TRUE(player);
    EXPECT_FLOAT_EQ(player->loudness(), 1);
    // Distance comes first in the pair because std::sort compares it first; after listen() the
    // front entry is the nearest living bot.
    std::vector<std::pair<float, float>> heard; // (distance, loudness)
    auto listen = [&] {
        heard.clear();
        for (auto& b : gc->carBotInstances)
            if (drift::CarBot* bot = b.get(); bot && !bot->isDead) {
                auto* sound = bot->gameObject()->GetComponent<drift::CarSound>();
                if (!sound) continue;
                heard.emplace_back(engine::Vector3::Distance(bot->transform()->position(),
                                                             gc->carInstance()->transform()->position()),
                                   sound->loudness());
            }
        std::sort(heard.begin(), heard.end());
    };
    listen();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_GT(heard.front().first, player->botHearingDistance) << "the field starts out of hearing";
    EXPECT_EQ(heard.front().second, 0);
    // Racing, the player closes in on the first bot.
    gc->SetState(drift::GameState::Racing);
    // An empty list keeps the loop going, since every bot may be dead or gone for a while. It ends
    // with a bot within 30 or after 3000 frames, so the two ASSERTs below tell which it was before
    // front() is relied on.
    for (int frame = 0; frame < 3000 && (heard.empty() || heard.front().first > 30); ++frame) {
        Frames(1);
        listen();
    }
    ASSERT_FALSE(heard.empty());
    ASSERT_LE(heard.front().first, 30) << "never came near a bot";
    EXPECT_GT(heard.front().second, 0.05f);
    // The list is sorted by distance, so comparing each bot with the one before it covers the
    // whole fade. Equal loudness is allowed, as two bots out of hearing are both at 0.
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_LE(heard[i].second, player->botVolume) << "at " << heard[i].first << " m";
        if (i > 0) {
            EXPECT_LE(heard[i].second, heard[i - 1].second) << "farther is never louder";
        }
        if (heard[i].first >= player->botHearingDistance) {
            EXPECT_EQ(heard[i].second, 0) << heard[i].first;
        }
    }
}

} // namespace
