// The render sandbox at the game's window size, offscreen: the picture is written to the build
// folder (render-sandbox.png) for people to look at, and checked where checks are cheap.
#include "RenderTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "engine/render/GlBackend.h"
#include "engine/render/RenderSandbox.h"
#include "engine/render/SdlWindow.h"

using namespace engine;
using namespace render_test;

namespace {

// The window, the input screen size and the pixel lookup in At all use this pair, so they change
// together.
constexpr int W = 540, H = 960;

class SandboxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SdlWindow::Options o;
        o.width = W;
        o.height = H;
        s_window = SdlWindow::Create(o).release();
    }
    static void TearDownTestSuite() {
        RenderSystem::Get().Reset();
        delete s_window;
        s_window = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(s_window, nullptr);
        ResetWorld(W, H);
        RenderSystem& rs = RenderSystem::Get();
        rs.Reset();
        rs.SetBackend(CreateGlBackend());
        rs.SetWindow(s_window);
        // Added after ResetWorld, which resets the Application; from here on Frame drives the
        // renderer.
        Application::Get().AddSystem(&rs);
    }
    void TearDown() override {
        World::Get().Clear();
        RenderSystem::Get().Reset();
        Application::Get().Reset();
    }
    struct Rgb {
        float r, g, b;
        // Sums the channel differences: 0 is an exact match and black against white gives 3.
        float DistanceTo(Color c) const { return std::fabs(r - c.r) + std::fabs(g - c.g) + std::fabs(b - c.b); }
    };
    // Screen y counts up from the bottom while the captured rows run from the top, so the row is
    // flipped. For (10, 0) the row is 959 and the index (959 * 540 + 10) * 4 = 2071480.
    Rgb At(Vector3 screen) const {
        int x = int(screen.x), y = int(screen.y);
        // A point outside the picture is reported without stopping, and the clamps below keep the
        // read inside the buffer.
        EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H && screen.z > 0) << "off screen: " << x << "," << y;
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        size_t i = (size_t(H - 1 - y) * W + size_t(x)) * 4;
        return {m_px[i] / 255.f, m_px[i + 1] / 255.f, m_px[i + 2] / 255.f};
    }
    static SdlWindow* s_window;
    std::vector<uint8_t> m_px;
};

SdlWindow* SandboxTest::s_window = nullptr;

} // namespace

TEST_F(SandboxTest, ShowsTheSceneWhereTheCameraSaysAndFogsTheFarBoxes) {
    BuildRenderSandbox();
    for (int i = 0; i < 10; ++i) Application::Get().Frame(1.0 / 60);
    int w = 0, h = 0;
    // Fills the buffer that At reads, so it comes before the first lookup; the width check then
    // confirms the row length At assumes.
    ASSERT_TRUE(RenderSystem::Get().CaptureFrame(m_px, w, h));
    ASSERT_EQ(w, W);
    EXPECT_TRUE(RenderSystem::Get().SaveScreenshot(std::string(DRIFT_BINARY_DIR) + "/render-sandbox.png"));

    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    Rgb ball = At(cam->WorldToScreenPoint(World::Get().Find("Ball")->transform()->position()));
    EXPECT_GT(ball.r, ball.g + 0.25f) << "the ball's magenta is where the camera puts it";
    EXPECT_GT(ball.b, ball.g + 0.25f);

    Color fog = RenderSettings::fogColor();
    Rgb nearBox = At(cam->WorldToScreenPoint(World::Get().Find("Box0")->transform()->position()));
    Rgb farBox = At(cam->WorldToScreenPoint(World::Get().Find("Box5")->transform()->position()));
    // The bound is relative: if the near box is 1.0 away from the fog colour, the far one must be
    // less than 0.7 away.
    EXPECT_LT(farBox.DistanceTo(fog), nearBox.DistanceTo(fog) * 0.7f);

    // The render target's preview shows the showroom car, not just its background.
    Rgb preview = At({W - W * 0.03f - W * 0.18f, H - W * 0.03f - W * 0.18f, 1});
    // The sample lies 16.2 + 97.2 pixels in from the right and top edges, which truncates to pixel
    // (426, 846).
    EXPECT_GT(preview.DistanceTo(Color(0.16f, 0.17f, 0.22f)), 0.2f);
    EXPECT_GT(RenderSystem::Get().stats().triangles, 3000);
    EXPECT_EQ(RenderSystem::Get().stats().cameras, 2);
}
