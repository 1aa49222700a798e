// The render sandbox at the game's window size, offscreen: the picture is written to the build
// folder (render-sandbox.png) for people to look at, and checked where checks are cheap.
#include "../render/RenderTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <stb/stb_image.h>

#include "engine/render/GlBackend.h"
#include "engine/sandbox/RenderSandbox.h"
#include "engine/render/SdlWindow.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using namespace render_test;

namespace {

constexpr int W = 540, H = 960;

class SandboxTest : public render_test::OffscreenGlTest<W, H> {
protected:
    void SetUp() override {
        OffscreenGlTest::SetUp();
        if (HasFatalFailure()) return;
        RenderSystem& rs = RenderSystem::Get();
        Application::Get().AddSystem(&rs);
        m_ui.SetRenderingEnabled(true);
        Application::Get().AddSystem(&m_ui); // after the 3D renderer, as in the game: the preview is UI
        rs.SetKeepLastFrame(true);
    }
    void TearDown() override {
        World::Get().Clear();
        RenderSystem::Get().Reset();
        Application::Get().Reset();
    }
    struct Rgb {
        float r, g, b;
        float DistanceTo(Color c) const { return std::fabs(r - c.r) + std::fabs(g - c.g) + std::fabs(b - c.b); }
    };
    Rgb At(Vector3 screen) const {
        int x = int(screen.x), y = int(screen.y);
        EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H && screen.z > 0) << "off screen: " << x << "," << y;
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        size_t i = (size_t(H - 1 - y) * W + size_t(x)) * 4;
        return {m_px[i] / 255.f, m_px[i + 1] / 255.f, m_px[i + 2] / 255.f};
    }
    UISystem m_ui;
    std::vector<uint8_t> m_px;
};


} // namespace

TEST_F(SandboxTest, ShowsTheSceneWhereTheCameraSaysAndFogsTheFarBoxes) {
    BuildRenderSandbox();
    for (int i = 0; i < 10; ++i) Application::Get().Frame(1.0 / 60);
    RenderSystem::Get().BeforePresent(); // what the window does: keeps the finished frame, UI included
    std::string path = std::string(DRIFT_BINARY_DIR) + "/render-sandbox.png";
    ASSERT_TRUE(RenderSystem::Get().SaveScreenshot(path));
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(data) << stbi_failure_reason();
    m_px.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    ASSERT_EQ(w, W);

    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    Rgb ball = At(cam->WorldToScreenPoint(World::Get().Find("Ball")->transform()->position()));
    EXPECT_GT(ball.r, ball.g + 0.25f) << "the ball's magenta is where the camera puts it";
    EXPECT_GT(ball.b, ball.g + 0.25f);

    Color fog = RenderSettings::fogColor();
    Rgb nearBox = At(cam->WorldToScreenPoint(World::Get().Find("Box0")->transform()->position()));
    Rgb farBox = At(cam->WorldToScreenPoint(World::Get().Find("Box5")->transform()->position()));
    EXPECT_LT(farBox.DistanceTo(fog), nearBox.DistanceTo(fog) * 0.7f);

    // The render target's preview, framed in white in the top-right corner, shows the showroom car,
    // not just its background.
    float margin = W * 0.03f, side = W * 0.36f;
    EXPECT_LT(At({W - margin + 1.5f, H - margin - side / 2, 1}).DistanceTo(Color::white()), 0.1f) << "frame";
    Rgb preview = At({W - margin - side / 2, H - margin - side / 2, 1});
    EXPECT_GT(preview.DistanceTo(Color(0.16f, 0.17f, 0.22f)), 0.2f);
    EXPECT_GT(RenderSystem::Get().stats().triangles, 3000);
    EXPECT_EQ(RenderSystem::Get().stats().cameras, 2);
}
