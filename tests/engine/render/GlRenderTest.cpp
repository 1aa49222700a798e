// Draws through GL ES 3 in SDL's offscreen driver (no display needed) and reads the pixels back.
#include "RenderTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SdlWindow.h"
#include "engine/render/Shader.h"
#include "engine/render/SkidMarks.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using namespace render_test;

namespace {

// The frame is square, so a 60 degree view spans 60 degrees both ways. Pixel literals in the tests
// lean on this size: (32, 32) is the middle and row 63 the top.
constexpr int W = 64, H = 64;

// Channels are plain ints, so expected values can be written as 0 to 255 and subtracted without
// wrapping. Alpha is dropped.
struct Rgb {
    int r, g, b;
};

// Builds small scenes, draws them offscreen and checks single pixels. The first At() renders the
// frame and later calls read the same copy, so a scene must be complete before the first At(). A
// test that changes it afterwards has to clear m_pixels, or it goes on reading the old picture.
class GlRenderTest : public OffscreenGlTest<W, H> {
protected:
    // World, render system and quality level are shared by the whole process, so what a test
    // leaves behind would reach the next one. LowQualityRendersTheSceneScaled in particular lowers
    // the level.
    void TearDown() override {
        World::Get().Clear();
        RenderSystem::Get().Reset();
        QualitySettings::SetQualityLevel(1);
    }

    // Pixel at x from the left, y from the bottom (the screen convention).
    Rgb At(int x, int y) {
        if (m_pixels.empty()) Capture();
        // The capture stores its top row first with four bytes per pixel, so y is turned over:
        // At(2, 61) reads row 64 - 1 - 61 = 2 and starts at byte (2 * 64 + 2) * 4 = 520.
        size_t i = (size_t(H - 1 - y) * W + size_t(x)) * 4;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
    }
    // Returns void because the ASSERT macros leave the function with a bare return. The size check
    // keeps the index arithmetic in At() valid.
    void Capture() {
        int w = 0, h = 0;
        ASSERT_TRUE(RenderSystem::Get().CaptureFrame(m_pixels, w, h));
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
    }
    // Sits at the origin looking along +z. The default background reads back as blue 0.2 * 255 =
    // 51, which tells a cleared frame from one that stayed black.
    Camera* SolidCamera(Color bg = Color(0, 0, 0.2f)) {
        Camera* cam = MakeCamera({0, 0, 0}, {}, 60);
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = bg;
        return cam;
    }

    // RGBA bytes of the last captured frame. Empty means the next At() has to render.
    std::vector<uint8_t> m_pixels;
};


void ExpectRgb(Rgb got, Rgb want, int tolerance = 3) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

} // namespace

TEST_F(GlRenderTest, EveryShaderCompiles) {
    std::string error;
    EXPECT_TRUE(GlCompileAllShaders(error)) << error;
}

// The box is off centre both ways, so a flipped or swapped axis misses it. At depth 8 a unit is
// about 7 pixels: the centre lands near (39, 27) and the box reaches some 2 pixels to each side,
// which leaves the probe 6 pixels to the left on the background.
TEST_F(GlRenderTest, ABoxAppearsWhereWorldToScreenPointSays) {
    Camera* cam = SolidCamera();
    Vector3 pos{1.1f, -0.6f, 8};
    MakeBox(pos, Color(1, 0, 0), "Unlit", {0.6f, 0.6f, 0.6f});
    Vector3 s = cam->WorldToScreenPoint(pos);
    ExpectRgb(At(int(s.x), int(s.y)), {255, 0, 0});
    ExpectRgb(At(int(s.x) - 6, int(s.y)), {0, 0, 51});
    ExpectRgb(At(2, 61), {0, 0, 51});
}

TEST_F(GlRenderTest, MirroredBoxIsLitAndCulledLikeTheOriginal) {
    SolidCamera();
    auto* sun = World::Get().CreateGameObject("Sun")->AddComponent<Light>();
    (void)sun; // shines along +z, onto the faces looking at the camera
    RenderSettings::setAmbientLight(Color(0.2f, 0.2f, 0.2f));
    MeshRenderer* plain = MakeBox({-1.5f, 0, 6}, Color(0.5f, 0.5f, 0.5f));
    MeshRenderer* mirrored = MakeBox({1.5f, 0, 6}, Color(0.5f, 0.5f, 0.5f));
    // A negative scale on one axis reverses the winding of every triangle, so the renderer has to
    // swap the culled side for this box.
    mirrored->transform()->setLocalScale({-1, 1, 1});
    Camera* cam = Camera::main();
    Vector3 a = cam->WorldToScreenPoint(plain->transform()->position());
    Vector3 b = cam->WorldToScreenPoint(mirrored->transform()->position());
    // 0.5 * (0.2 ambient + 1.0 light) = 0.6; a culling mistake would show the unlit inside (0.1).
    ExpectRgb(At(int(a.x), int(a.y)), {153, 153, 153});
    ExpectRgb(At(int(b.x), int(b.y)), {153, 153, 153});
}

TEST_F(GlRenderTest, FogPullsFarObjectsTowardsTheFogColour) {
    SolidCamera(Color(1, 1, 1));
    RenderSettings::setFog(true);
    RenderSettings::setFogColor(Color(1, 1, 1));
    RenderSettings::setFogStartDistance(5);
    RenderSettings::setFogEndDistance(25);
    MeshRenderer* nearBox = MakeBox({-1, 0, 6}, Color(0, 0, 0), "Unlit", {1, 1, 1});
    MeshRenderer* farBox = MakeBox({3, 0, 20}, Color(0, 0, 0), "Unlit", {2, 2, 1});
    Camera* cam = Camera::main();
    // Aims at the middle of the front face, half a unit nearer than the box centre, because that
    // is the surface the pixel shows and the fog is measured to.
    Vector3 a = cam->WorldToScreenPoint(nearBox->transform()->position() - Vector3{0, 0, 0.5f});
    Vector3 b = cam->WorldToScreenPoint(farBox->transform()->position() - Vector3{0, 0, 0.5f});
    Rgb n = At(int(a.x), int(a.y)), f = At(int(b.x), int(b.y));
    // Linear fog by distance: ~0.5 / 20 of the way at the near box, ~(19.7 - 5) / 20 at the far one.
    EXPECT_LT(n.r, 20);
    // A probe that missed the box would read the white background, 255, while the expected value
    // is about 188, so the tolerance of 12 cannot hide a miss.
    EXPECT_NEAR(f.r, 255 * (19.75f - 5) / 20, 12);
    EXPECT_EQ(f.r, f.b);
}

TEST_F(GlRenderTest, SkyGradientFillsWhatNothingCovers) {
    Camera* cam = MakeCamera({0, 0, 0}, {}, 60);
    cam->clearFlags = CameraClearFlags::Skybox;
    RenderSettings::SetSkyGradient(Color(0, 0, 1), Color(1, 1, 1));
    MakeBox({0, 0, 5}, Color(1, 0, 0), "Unlit");
    // Below the horizon: the bottom colour; near the top (30 degrees up) mostly the top colour.
    ExpectRgb(At(32, 2), {255, 255, 255});
    Rgb top = At(32, 63);
    // The top row looks about 29.6 degrees up, a height of 0.49. With the 0.6 power curve that is
    // some 65 percent of the way to blue, leaving red near 88. Blue is full in both colours, so it
    // must stay 255.
    EXPECT_LT(top.r, 140);
    EXPECT_EQ(top.b, 255);
    ExpectRgb(At(32, 32), {255, 0, 0});
}

// The sky is interpolated between points of the gradient: every pixel stays within three steps of
// the exact colour of its view ray (a square view, wider than the game's), whether the horizon crosses the screen tilted, lies below it or
// above it.
TEST_F(GlRenderTest, SkyMatchesTheExactGradientAtEveryPixel) {
    const Color top(0.1f, 0.2f, 0.9f), bottom(1, 0.6f, 0.2f);
    // Pitches of 10 and 25 degrees lie within the 30 degree half view, so the horizon crosses the
    // picture. At 70 and 80 degrees it is out of the picture even at the corners.
    for (Vector3 euler : {Vector3{10, 0, 12}, Vector3{-25, 30, -5}, Vector3{70, 0, 0}, Vector3{-80, 0, 0}}) {
        SCOPED_TRACE(euler.x);
        ResetWorld(W, H);
        // All four views share one fixture, so without this the later ones would be compared with
        // the first view's pixels.
        m_pixels.clear();
        Camera* cam = MakeCamera({0, 0, 0}, euler, 60);
        cam->clearFlags = CameraClearFlags::Skybox;
        RenderSettings::SetSkyGradient(top, bottom);
        int worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The half offsets aim the ray through the middle of the pixel, where its colour
                // is sampled.
                float up = cam->ScreenPointToRay({float(x) + 0.5f, float(y) + 0.5f}).direction.y;
                // Rays below the horizon clamp to 0 and take the pure bottom colour. Above it the
                // power makes the blend rise quickly: a height of 0.5 already gives 0.66.
                float k = std::pow(std::clamp(up, 0.f, 1.f), 0.6f);
                Rgb want{int(std::lround(255 * (bottom.r + (top.r - bottom.r) * k))),
                         int(std::lround(255 * (bottom.g + (top.g - bottom.g) * k))),
                         int(std::lround(255 * (bottom.b + (top.b - bottom.b) * k)))};
                Rgb got = At(x, y);
                int d = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
                // Keeping the largest error gives one assertion per view instead of up to 4096
                // failures.
                worst = std::max(worst, d);
            }
        EXPECT_LE(worst, 3);
        World::Get().Clear();
    }
}

// Copies drawn in one instanced draw land on exactly the pixels they cover drawn one by one: lit,
// fogged, turned, scaled and mirrored.
TEST_F(GlRenderTest, CopiesDrawnTogetherMatchTheirOwnDrawsPixelForPixel) {
    SolidCamera(Color(0.3f, 0.4f, 0.5f));
    World::Get().CreateGameObject("Sun")->AddComponent<Light>()->transform()->setEulerAngles({40, 30, 0});
    RenderSettings::setAmbientLight(Color(0.25f, 0.2f, 0.2f));
    RenderSettings::setFog(true);
    RenderSettings::setFogColor(Color(0.8f, 0.8f, 0.9f));
    RenderSettings::setFogStartDistance(4);
    RenderSettings::setFogEndDistance(30);
    auto mesh = std::make_shared<Mesh>(MeshBuilder::Cylinder(0.5f, 1.5f, 7));
    auto material = Material::Create("Standard", Color(0.9f, 0.6f, 0.3f));
    std::vector<MeshRenderer*> copies;
    for (int i = 0; i < 9; ++i) {
        MeshRenderer* r = MakeBox({float(i % 3) * 2.1f - 2.1f, float(i / 3) * 1.7f - 1.7f, 6.f + float(i) * 2.3f},
                                  Color::white());
        r->setMesh(mesh);
        r->setSharedMaterial(material);
        r->transform()->setEulerAngles({float(i) * 17, float(i) * 41, float(i) * 7});
        // Copies 1 and 5 are mirrored. They need the opposite culling, so they cannot share a draw
        // with the other seven.
        r->transform()->setLocalScale({i % 4 == 1 ? -1.3f : 1.1f, 0.8f + 0.1f * float(i), 1});
        copies.push_back(r);
    }
    Capture();
    // Both the pixels and the draw count must be saved before the second capture replaces them.
    const std::vector<uint8_t> together = m_pixels;
    const int groupedDraws = RenderSystem::Get().stats().drawCalls;
    // Equal geometry in separate Mesh objects: the picture should not change, but no two renderers
    // share a mesh any more, so each of the nine needs its own draw.
    for (MeshRenderer* r : copies) r->setMesh(std::make_shared<Mesh>(*mesh));
    m_pixels.clear();
    Capture();
    EXPECT_EQ(groupedDraws, 2) << "the plain copies and the mirrored ones";
    EXPECT_EQ(RenderSystem::Get().stats().drawCalls, 9);
    EXPECT_TRUE(together == m_pixels) << "the instanced draw changed pixels";
    // Two blank captures would also compare equal, so at least one byte must differ from zero.
    EXPECT_NE(std::count(together.begin(), together.end(), uint8_t(0)), long(together.size())) << "nothing drawn";
}

TEST_F(GlRenderTest, APreparingCameraUploadsWhatItSeesAndDrawsNothing) {
    Camera* cam = SolidCamera(Color(1, 1, 1));
    MeshRenderer* box = MakeBox({0, 0, 8}, Color(1, 0, 0), "Unlit", {2, 2, 2});
    cam->prepareOnly = true;
    Capture();
    ExpectRgb(At(W / 2, H / 2), {0, 0, 0}); // the frame's own clear: neither the camera's nor the box
    // Checked while the camera is still only preparing, so the upload cannot have come from a
    // normal draw.
    EXPECT_NE(box->mesh()->gpu(), nullptr) << "the mesh is on the GPU";
    EXPECT_EQ(RenderSystem::Get().stats().drawCalls, 0);
    cam->prepareOnly = false;
    // Forces a new frame, this time with the camera drawing. The same box must now appear.
    m_pixels.clear();
    ExpectRgb(At(W / 2, H / 2), {255, 0, 0});
    ExpectRgb(At(1, 1), {255, 255, 255});
}

TEST_F(GlRenderTest, CameraDrawsIntoARenderTexture) {
    // One sample draws without multisampling and two with it. Both must give the same readable
    // result.
    for (int samples : {1, 2}) {
        SCOPED_TRACE(samples);
        ResetWorld(W, H);
        SolidCamera(Color(0, 0, 0));
        Camera* rtCam = MakeCamera({0, 0, 0}, {}, 60);
        rtCam->clearFlags = CameraClearFlags::SolidColor;
        rtCam->backgroundColor = Color(0, 1, 0);
        auto rt = std::make_shared<RenderTexture>(16, 16);
        rt->setAntiAliasing(samples);
        rtCam->targetTexture = rt;
        MakeBox({0, 0, 5}, Color(1, 0, 0), "Unlit");
        // The screen camera sees the box too; hide it from that one by layer.
        Camera::main()->cullingMask = 0;
        m_pixels.clear();
        // This first At() also renders the frame that fills the texture, so it has to come before
        // ReadRenderTexture.
        ExpectRgb(At(8, 40), {0, 0, 0}); // the screen camera's own clear
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(RenderSystem::Get().ReadRenderTexture(*rt, px, w, h));
        EXPECT_EQ(w, 16);
        // Red of pixel (8, 8) in the 16 by 16 target, where the box covers the middle.
        EXPECT_EQ(px[(8 * 16 + 8) * 4], 255);
        EXPECT_EQ(px[1], 255) << "corner is the target camera's green";
        World::Get().Clear();
    }
}

TEST_F(GlRenderTest, LowQualityRendersTheSceneScaled) {
    QualitySettings::SetQualityLevel(0);
    Camera* cam = SolidCamera();
    Vector3 pos{-1, 1, 8};
    MakeBox(pos, Color(1, 0, 0), "Unlit", {1, 1, 1});
    Vector3 s = cam->WorldToScreenPoint(pos);
    // Positions stay in full window pixels whatever resolution the scene is drawn at. The wider
    // tolerance leaves room for resampling.
    ExpectRgb(At(int(s.x), int(s.y)), {255, 0, 0}, 8);
}

TEST_F(GlRenderTest, ParticlesAndSkidMarksAreDrawn) {
    Camera* cam = MakeCamera({0, 6, 0}, {}, 60);
    // The camera looks straight down, so +y cannot serve as its up direction. +z is passed
    // instead.
    cam->transform()->LookAt({0, 0, 0}, {0, 0, 1});
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(1, 1, 1);
    auto* marks = World::Get().CreateGameObject("Marks")->AddComponent<SkidMarks>();
    marks->color = Color(0, 0, 0, 1);
    marks->markWidth = 0.6f;
    int last = -1;
    // Passing each returned index back in joins the marks into one strip from z = -2 to 2. The
    // first mark only starts it and covers nothing.
    for (int i = 0; i <= 10; ++i) last = marks->AddSkidMark({-1.5f, 0, -2 + 0.4f * float(i)}, {0, 1, 0}, 1, last);
    auto* smoke = World::Get().CreateGameObject("Smoke")->AddComponent<ParticleSystem>();
    // Systems play on awake. Stopping leaves the puff emitted by hand as the only one, and its 10
    // second life outlasts the frame.
    smoke->Stop();
    smoke->Emit(Vector3{1.5f, 0.5f, 0}, std::nullopt, 10.f, 1.5f, Color(1, 0, 0, 1));
    Vector3 m = cam->WorldToScreenPoint({-1.5f, 0, 0});
    Vector3 p = cam->WorldToScreenPoint({1.5f, 0.5f, 0});
    ExpectRgb(At(int(m.x), int(m.y)), {0, 0, 0}, 6);
    ExpectRgb(At(int(p.x), int(p.y)), {255, 0, 0}, 6);
    ExpectRgb(At(32, 60), {255, 255, 255});
}

// A long trail behind the camera is not drawn; the part in view still is.
TEST_F(GlRenderTest, SkidMarksOutOfViewAreLeftOut) {
    Camera* cam = SolidCamera(Color(1, 1, 1));
    auto* marks = World::Get().CreateGameObject("Marks")->AddComponent<SkidMarks>();
    marks->color = Color(0, 0, 0, 1);
    marks->markWidth = 1;
    int last = -1;
    // The trail runs from z = 8 to z = -192, so only about the first 16 of its 401 marks lie in
    // front of the camera.
    for (int i = 0; i <= 400; ++i) last = marks->AddSkidMark({0, -1, 8 - 0.5f * float(i)}, {0, 1, 0}, 1, last);
    Vector3 s = cam->WorldToScreenPoint({0, -1, 6});
    ExpectRgb(At(int(s.x), int(s.y)), {0, 0, 0}, 6);
    // Each mark is a quad of two triangles, so this allows two runs of the ring at most, however
    // long the trail is.
    EXPECT_LE(RenderSystem::Get().stats().triangles, 2 * 2 * SkidMarks::kChunkMarks);
}

// A puff is drawn only as far out as it shows: every pixel, trimmed rim included, is what the
// whole soft disc blends there.
TEST_F(GlRenderTest, PuffsMatchTheirWholeSoftDisc) {
    // An alpha of half a colour step or less cannot change a pixel, so nothing of the puff needs
    // drawing.
    EXPECT_EQ(Shader::PuffVisibleRadius(0.5f / 255), 0);
    EXPECT_GT(Shader::PuffVisibleRadius(1), 0.95f);
    EXPECT_LT(Shader::PuffVisibleRadius(0.02f), Shader::PuffVisibleRadius(0.2f));
    for (float alpha : {0.2f, 0.02f, 1.f}) {
        SCOPED_TRACE(alpha);
        ResetWorld(W, H);
        m_pixels.clear();
        Camera* cam = SolidCamera(Color(0, 0, 0));
        auto* smoke = World::Get().CreateGameObject("Smoke")->AddComponent<ParticleSystem>();
        smoke->Stop();
        // At distance 10 the half view is about 5.8 units, so the disc of radius 4 fits with its
        // whole rim in the picture.
        const float size = 8;
        smoke->Emit(Vector3{0.3f, -0.2f, 10}, std::nullopt, 10.f, size, Color(1, 1, 1, alpha));
        // Uses the alpha after it is stored as a byte. For 0.02 that is 5 / 255, and the exact
        // value would shift the expected pixels.
        float a = float(Color32::From(Color(1, 1, 1, alpha)).a) / 255;
        int worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                Camera::Ray ray = cam->ScreenPointToRay({float(x) + 0.5f, float(y) + 0.5f});
                // Follows the pixel's ray to the plane z = 10, in which the puff lies facing the
                // camera.
                Vector3 at = ray.GetPoint((10 - ray.origin.z) / ray.direction.z);
                // Distance from the puff's centre in units of its radius: 0 in the middle, 1 at
                // the rim.
                float r = Vector2{at.x - 0.3f, at.y + 0.2f}.magnitude() / (size / 2);
                float t = std::clamp((r - Shader::kPuffSoftFrom) / (1 - Shader::kPuffSoftFrom), 0.f, 1.f);
                // The disc is solid up to kPuffSoftFrom, then falls off by a smoothstep: halfway
                // through the soft band t is 0.5 and half the alpha is left. White on black makes
                // red equal to the coverage.
                int want = int(std::lround(255 * a * (1 - t * t * (3 - 2 * t))));
                worst = std::max(worst, std::abs(At(x, y).r - want));
            }
        EXPECT_LE(worst, 1);
        World::Get().Clear();
    }
}

// Puffs and marks find their fog per vertex: a far one still fades to the fog colour like a mesh.
TEST_F(GlRenderTest, FogReachesPuffsAndSkidMarks) {
    SolidCamera(Color(1, 1, 1));
    RenderSettings::setFog(true);
    RenderSettings::setFogColor(Color(1, 1, 1));
    RenderSettings::setFogStartDistance(5);
    RenderSettings::setFogEndDistance(25);
    auto* marks = World::Get().CreateGameObject("Marks")->AddComponent<SkidMarks>();
    marks->color = Color(0, 0, 0, 1);
    marks->markWidth = 2;
    int last = -1;
    // The normals point back at the camera, so the trail lies on an upright plane at z = 15 and is
    // seen face on.
    for (int i = 0; i <= 6; ++i) last = marks->AddSkidMark({-4 + 0.5f * float(i), -1.5f, 15}, {0, 0, -1}, 1, last);
    auto* smoke = World::Get().CreateGameObject("Smoke")->AddComponent<ParticleSystem>();
    smoke->Stop();
    smoke->Emit(Vector3{2.5f, 0, 15}, std::nullopt, 10.f, 3.f, Color(0, 0, 0, 1));
    Camera* cam = Camera::main();
    for (Vector3 at : {Vector3{-2.5f, -1.5f, 15}, Vector3{2.5f, 0, 15}}) {
        Vector3 s = cam->WorldToScreenPoint(at);
        // The camera is at the origin, so the length of the position is the fog distance. Both
        // spots are about 15.2 away, roughly half fogged, near 130.
        float d = at.magnitude();
        Rgb got = At(int(s.x), int(s.y));
        EXPECT_NEAR(got.r, 255 * (d - 5) / 20, 12) << "at " << at.x;
        EXPECT_EQ(got.r, got.b);
    }
}

TEST_F(GlRenderTest, ScreenshotIsAPngOfTheFrame) {
    SolidCamera(Color(0, 0, 0.2f));
    MakeBox({0, 0, 5}, Color(1, 0, 0), "Unlit");
    // The process id keeps test runs going on at the same time from overwriting each other's file.
    std::string path = "/tmp/render-test-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(RenderSystem::Get().SaveScreenshot(path));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels gives RGBA whatever the file holds, so the byte offsets below are
    // fixed. Rows come top first.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_EQ(data[(32 * W + 32) * 4], 255);
    EXPECT_EQ(data[2], 51) << "top-left pixel is the clear colour";
    EXPECT_EQ(data[3], 255) << "opaque";
    stbi_image_free(data);
    std::filesystem::remove(path);
    // A file that cannot be written must be reported as false.
    EXPECT_FALSE(RenderSystem::Get().SaveScreenshot("/nonexistent-dir/x.png"));
}

TEST_F(GlRenderTest, WindowFeedsMouseAndKeysToInput) {
    // Pushed events only wait in the queue. PollEvents hands them to Input, and BeginFrame has to
    // come first so that they count as this frame's presses.
    Input::BeginFrame();
    ASSERT_TRUE(s_window->PushMouseButton(10, 5, true));
    ASSERT_TRUE(s_window->PushKey(Key::F7, true));
    EXPECT_TRUE(s_window->PollEvents());
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // SDL's rows count from the top; touches from the bottom.
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, float(H - 1 - 5)}));
    EXPECT_TRUE(Input::GetKeyDown(Key::F7));

    // A new frame, so that the releases are seen as changes of their own after the presses above.
    Input::BeginFrame();
    s_window->PushMouseMotion(20, 30);
    s_window->PushMouseButton(20, 30, false);
    s_window->PushKey(Key::F7, false);
    s_window->PollEvents();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // Row 30 from the top is 64 - 1 - 30 = 33 from the bottom.
    EXPECT_EQ(Input::mousePosition(), (Vector2{20, float(H - 1 - 30)}));
    EXPECT_FALSE(Input::GetKey(Key::F7));
    EXPECT_EQ(s_window->width(), W);
}
