// The Sandbox scene drawn offscreen at the game's window size for 120 frames, as
// `driftrails --scene Sandbox --frames 120 --screenshot` does; the screenshot (kept in the build
// folder as sandbox.png for people to look at) is checked against what the scene says it shows.
#include "SandboxFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/render/Camera.h"

namespace sandboxtest {
namespace {

class SandboxPictureTest : public SandboxScene {
protected:
    struct Rgb {
        float r, g, b;
        float DistanceTo(Color c) const { return std::fabs(r - c.r) + std::fabs(g - c.g) + std::fabs(b - c.b); }
        bool Magenta() const { return r > g + 0.25f && b > g + 0.25f; }
    };

    static void SetUpTestSuite() { PauseLeakCheck(); }
    static void TearDownTestSuite() { ResumeLeakCheck(); }
    void SetUp() override {
        SandboxScene::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1); // no X server needed, and none used if there is one
        ASSERT_TRUE(Start(true)) << "no GL ES 3 context on SDL's offscreen driver";
        RenderSystem::Get().SetKeepLastFrame(true);
    }

    // Saves the last frame and reads the file back: the pixels are the PNG's.
    void Screenshot() {
        std::string path = std::string(DRIFT_BINARY_DIR) + "/sandbox.png";
        ASSERT_TRUE(RenderSystem::Get().SaveScreenshot(path));
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
        ASSERT_TRUE(data) << stbi_failure_reason();
        m_px.assign(data, data + size_t(w) * size_t(h) * 3);
        stbi_image_free(data);
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
    }
    // A screen point (pixels, origin bottom-left, as the camera and the UI give them).
    Rgb At(Vector3 screen) const {
        int x = int(screen.x), y = int(screen.y);
        EXPECT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH && screen.z > 0) << "off screen: " << x << "," << y;
        x = std::clamp(x, 0, kW - 1);
        y = std::clamp(y, 0, kH - 1);
        size_t i = (size_t(kH - 1 - y) * kW + size_t(x)) * 3;
        return {m_px[i] / 255.f, m_px[i + 1] / 255.f, m_px[i + 2] / 255.f};
    }

    std::vector<unsigned char> m_px;
};

TEST_F(SandboxPictureTest, ShowsTheRestingBallFogAndTheOverlay) {
    GameObject* ball = Find("Ball");
    ASSERT_TRUE(ball);
    Vector3 dropPoint = ball->transform()->position();
    Frames(120);
    Screenshot();
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);

    // The ball is drawn where the camera puts its resting position, and no longer where it fell from.
    Vector3 rest = ball->transform()->position();
    ASSERT_NEAR(rest.y, 0.8f, 0.05f);
    EXPECT_TRUE(At(cam->WorldToScreenPoint(rest)).Magenta());
    for (Vector3 d : {Vector3{0.4f, 0, 0}, Vector3{-0.4f, 0, 0}, Vector3{0, 0.4f, 0}, Vector3{0, -0.4f, 0}})
        EXPECT_TRUE(At(cam->WorldToScreenPoint(rest + d)).Magenta()) << "around the centre too";
    EXPECT_FALSE(At(cam->WorldToScreenPoint(dropPoint)).Magenta());

    // The same colours repeat along the row: the far ones have faded towards the fog.
    Color fog = RenderSettings::fogColor();
    for (auto [nearName, farName] : {std::pair{"Box0", "Box5"}, {"Box1", "Box6"}, {"Box2", "Box7"}}) {
        Rgb nearBox = At(cam->WorldToScreenPoint(Find(nearName)->transform()->position()));
        Rgb farBox = At(cam->WorldToScreenPoint(Find(farName)->transform()->position()));
        EXPECT_LT(farBox.DistanceTo(fog), nearBox.DistanceTo(fog) * 0.7f) << nearName << " / " << farName;
    }

    // The title's white letters on the dark bar.
    Rect title = ScreenRect("SandboxOverlay/TopBar/Title");
    int letters = 0, bar = 0, area = 0;
    for (int y = int(title.y); y < int(title.y + title.height); ++y)
        for (int x = int(title.x); x < int(title.x + title.width); ++x, ++area) {
            Rgb p = At({float(x), float(y), 1});
            if (p.r > 0.9f && p.g > 0.9f && p.b > 0.9f) ++letters;
            if (p.r + p.g + p.b < 1.f) ++bar;
        }
    EXPECT_GT(letters, area / 50) << "text pixels in the title's rectangle";
    EXPECT_GT(bar, area / 2);

    // The raw image shows what the showroom camera draws: neither its own white nor the backdrop.
    Rgb view = At({Centre("SandboxOverlay/Showroom/View").x, Centre("SandboxOverlay/Showroom/View").y, 1});
    EXPECT_GT(view.DistanceTo(Color::white()), 0.3f);
    EXPECT_GT(view.DistanceTo(Color(0.16f, 0.17f, 0.22f)), 0.2f);
}

} // namespace
} // namespace sandboxtest
