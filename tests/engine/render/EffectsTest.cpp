#include "RenderTestSupport.h"

#include <cmath>

#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarks.h"

using namespace engine;
using namespace render_test;

namespace {

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        RenderSystem::Get().Reset();
    }
    void TearDown() override {
        World::Get().Clear();
        QualitySettings::SetQualityLevel(1);
    }
    template <class T> T* Make() { return World::Get().CreateGameObject("Fx")->AddComponent<T>(); }
};

} // namespace

TEST_F(EffectsTest, SkidMarkIndicesChainTrailsInARing) {
    auto* s = Make<SkidMarks>();
    s->maxMarks = 4;
    s->markWidth = 1;
    s->groundOffset = 0;
    Vector3 up{0, 1, 0};

    int a = s->AddSkidMark({0, 0, 0}, up, 1, -1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(s->mark(a).previous, -1);
    int b = s->AddSkidMark({0, 0, 1}, up, 1, a);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(s->mark(b).previous, a);
    // Too close to the last mark: nothing added, the trail keeps its index.
    EXPECT_EQ(s->AddSkidMark({0, 0, 1.05f}, up, 1, b), b);
    // No intensity breaks the trail.
    EXPECT_EQ(s->AddSkidMark({0, 0, 2}, up, 0, b), -1);
    int c = s->AddSkidMark({5, 0, 0}, up, 1, -1);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(s->mark(c).previous, -1) << "-1 starts a new trail";
    int d = s->AddSkidMark({5, 0, 1}, up, 0.5f, c);
    EXPECT_EQ(d, 3);
    // The ring wraps to the oldest slot.
    int e = s->AddSkidMark({5, 0, 2}, up, 1, d);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(s->mark(e).previous, 3);
    EXPECT_EQ(s->markCount(), 4);
    // An index that does not name a mark starts a new trail instead of joining garbage.
    int f = s->AddSkidMark({9, 0, 0}, up, 1, 99);
    EXPECT_EQ(s->mark(f).previous, -1);
}

TEST_F(EffectsTest, SkidMarkQuadsSpanTheTrailWidth) {
    auto* s = Make<SkidMarks>();
    s->markWidth = 0.4f;
    s->groundOffset = 0.02f;
    int a = s->AddSkidMark({0, 0, 0}, {0, 1, 0}, 1, -1);
    int b = s->AddSkidMark({0, 0, 2}, {0, 1, 0}, 0.5f, a);
    const auto& v = s->mesh()->vertices();
    // Mark a starts the trail: its quad is collapsed.
    EXPECT_EQ(v[size_t(a) * 4].position, v[size_t(a) * 4 + 2].position);
    // Mark b's quad joins a to b, 0.4 wide, lifted off the ground, fading with the intensity.
    const MeshVertex* q = &v[size_t(b) * 4];
    EXPECT_NEAR((q[0].position - q[3].position).magnitude(), 0.4f, 1e-5f);
    EXPECT_NEAR((q[1].position - q[2].position).magnitude(), 0.4f, 1e-5f);
    EXPECT_NEAR(q[1].position.z, 2, 1e-5f);
    EXPECT_NEAR(q[0].position.y, 0.02f, 1e-6f);
    EXPECT_NEAR(q[0].position.x, -0.2f, 1e-5f) << "vertex 0 is the left edge";
    EXPECT_LT(q[1].color.a, q[0].color.a);
    Vector3 n = Vector3::Cross(q[1].position - q[0].position, q[2].position - q[0].position);
    EXPECT_GT(n.y, 0) << "wound to face up";
    EXPECT_TRUE(s->bounds().Contains({0, 0.02f, 1}));
}

// The ring is culled in runs: each run's bounds hold every quad in it that covers pixels, also
// once the ring has wrapped and a run holds old and new quads, and a run of collapsed quads only
// (trail starts) draws nothing.
TEST_F(EffectsTest, SkidMarkChunksBoundTheQuadsTheyHold) {
    auto* s = Make<SkidMarks>();
    s->maxMarks = 2 * SkidMarks::kChunkMarks + 10; // the last run is short
    s->markWidth = 0.5f;
    int last = -1;
    for (int i = 0; i < 3 * SkidMarks::kChunkMarks + 20; ++i) {
        // A trail that turns and breaks now and then.
        Vector3 at{std::sin(float(i) * 0.05f) * 30, 0, float(i) * 0.7f};
        last = s->AddSkidMark(at, {0, 1, 0}, 1, i % 50 == 0 ? -1 : last);
    }
    const auto& chunks = s->chunks();
    ASSERT_EQ(chunks.size(), 3u);
    const auto& v = s->mesh()->vertices();
    for (int m = 0; m < s->capacity(); ++m) {
        const MeshVertex* q = &v[size_t(m) * 4];
        if (q[0].position == q[1].position) continue;
        const SkidMarks::Chunk& c = chunks[size_t(m / SkidMarks::kChunkMarks)];
        ASSERT_TRUE(c.drawn) << m;
        for (int k = 0; k < 4; ++k) {
            Bounds b = c.bounds;
            b.extents += Vector3::one() * 1e-4f;
            EXPECT_TRUE(b.Contains(q[k].position)) << "mark " << m;
        }
    }
    auto* starts = Make<SkidMarks>();
    for (int i = 0; i < 5; ++i) starts->AddSkidMark({float(i), 0, 0}, {0, 1, 0}, 1, -1);
    EXPECT_FALSE(starts->chunks()[0].drawn);
}

TEST_F(EffectsTest, ParticlesKeepToTheBudgetAndReplaceTheNearlyDead) {
    auto* p = Make<ParticleSystem>();
    p->maxParticles = 3;
    p->Stop();
    for (int i = 0; i < 3; ++i) p->Emit(Vector3{float(i), 0, 0}, std::nullopt, 1.f + float(i));
    EXPECT_EQ(p->particleCount(), 3);
    p->Emit(Vector3{9, 0, 0}, std::nullopt, 5.f);
    ASSERT_EQ(p->particleCount(), 3);
    // The one with 1 s to live made room.
    for (const auto& q : p->particles()) EXPECT_NE(q.position.x, 0.f);

    // The low preset's budget caps a large system, and shrinking drops the oldest.
    p->maxParticles = 100000;
    for (int i = 0; i < 500; ++i) p->Emit(Vector3{}, std::nullopt, 10.f);
    EXPECT_EQ(p->particleCount(), 503);
    QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(p->budget(), QualitySettings::preset(0).particleBudget);
    p->Simulate(0.01f);
    EXPECT_EQ(p->particleCount(), QualitySettings::preset(0).particleBudget);
}

TEST_F(EffectsTest, ParticlesMoveGrowFadeAndDie) {
    auto* p = Make<ParticleSystem>();
    p->startLifetime = 2;
    p->startSize = 1;
    p->endSizeMultiplier = 3;
    p->startColor = Color(1, 1, 1, 0.8f);
    p->gravityModifier = 0;
    p->Emit(Vector3{0, 1, 0}, Vector3{2, 0, 0});                  // template lifetime and size
    p->Emit(Vector3{0, 0, 0}, std::nullopt, 0.5f, 4.f, Color(1, 0, 0, 1)); // everything given
    ASSERT_EQ(p->particleCount(), 2);
    EXPECT_FLOAT_EQ(p->particles()[0].lifetime, 2);
    EXPECT_FLOAT_EQ(p->particles()[1].size, 4);

    p->Simulate(1.f);
    ASSERT_EQ(p->particleCount(), 1) << "the 0.5 s particle is gone";
    const auto& q = p->particles()[0];
    EXPECT_NEAR(q.position.x, 2, 1e-5f);
    EXPECT_NEAR(p->CurrentSize(q), 2, 1e-5f);        // halfway from 1 to 3
    EXPECT_NEAR(p->CurrentColor(q).a, 0.4f, 1e-5f); // halfway faded
    p->Simulate(1.f);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(EffectsTest, PlayingSystemsEmitAtTheirRateUntilStopped) {
    auto* p = Make<ParticleSystem>();
    EXPECT_TRUE(p->isPlaying()) << "plays on awake";
    p->emissionRate = 10;
    p->startLifetime = 100;
    p->Simulate(0.55f);
    EXPECT_EQ(p->particleCount(), 5);
    p->Stop();
    p->Simulate(1.f);
    EXPECT_EQ(p->particleCount(), 5);
    // Frames advance the simulation through Update.
    p->Play();
    for (int i = 0; i < 6; ++i) Application::Get().Frame(1.0 / 60);
    EXPECT_EQ(p->particleCount(), 6);
}
