/*
 * Instantiates effect templates through ResHelper and checks what the objects carry. Hit effects
 * are stepped frame by frame, comparing the live particle count with the count stored in their
 * ParticleBurst; the tyre, skid and hand effects are only searched for the component each must
 * provide.
 */
#include <gtest/gtest.h>

#include <string>

#include "FxTestSupport.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarks.h"
#include "game/app/ScaleAnimation.h"
#include "game/cars/ParticleBurst.h"
#include "game/services/ResHelper.h"

using engine::GameObject;

namespace {

class ParticleBurstTest : public fxtest::FxFixture {
protected:
    GameObject* Make(const std::string& path) {
        // A failed load records a failure with the path and yields nullptr, so a caller can stop
        // with its own assertion.
        auto t = drift::ResHelper::Load<engine::Template>(path);
        EXPECT_TRUE(t) << path;
        return t ? t->Instantiate() : nullptr;
    }
};

TEST_F(ParticleBurstTest, HitEffectsThrowTheirParticlesOnceWhenTheyStart) {
    for (const char* path : {"ResAB/FX/HitSparks", "ResAB/FX/HitDust"}) {
        SCOPED_TRACE(path);
        GameObject* fx = Make(path);
        ASSERT_NE(fx, nullptr);
        auto* particles = fx->GetComponent<engine::ParticleSystem>();
        auto* burst = fx->GetComponent<drift::ParticleBurst>();
        ASSERT_TRUE(particles && burst);
        Frames(1);
        EXPECT_EQ(particles->particleCount(), burst->count);
        // Five more frames must leave the count as it was: a second burst would raise it, and
        // particles dying early would lower it.
        Frames(5);
        EXPECT_EQ(particles->particleCount(), burst->count);
    }
}

TEST_F(ParticleBurstTest, TyreAndTutorialEffectsHaveWhatTheirUsersFind) {
    // Registration comes before HandHolder is instantiated further down.
    drift::ScaleAnimation::Register(); // the hand's pulse
    auto* smoke = Make("ResAB/FX/TireSmoke_asphalt_new")->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(smoke, nullptr);
    EXPECT_FALSE(smoke->playOnAwake); // fed one puff at a time
    EXPECT_NE(Make("ResAB/FX/Skidmarks")->GetComponent<engine::SkidMarks>(), nullptr);
    EXPECT_NE(Make("ResAB/FX/HandHolder")->GetComponentInChildren<engine::MeshRenderer>(), nullptr);
}

} // namespace
