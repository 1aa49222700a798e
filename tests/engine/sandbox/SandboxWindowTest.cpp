// The Sandbox in a real X window (the display given, else a private Xvfb): a synthetic mouse
// click through SDL's event queue presses the overlay's button, as a player's click would.
// Skipped when there is no display and no Xvfb to start.
#include "SandboxFixture.h"

#include <cstdlib>
#include <memory>

#include "XvfbServer.h"
#include "engine/render/SdlWindow.h"

namespace sandboxtest {
namespace {

class SandboxWindowTest : public SandboxScene {
protected:
    static void SetUpTestSuite() {
        PauseLeakCheck();
        const char* display = std::getenv("DISPLAY");
        if (display && *display) return;
        s_xvfb = new XvfbServer();
        if (s_xvfb->Start(s_why))
            setenv("DISPLAY", s_xvfb->display().c_str(), 1);
        else
            s_why = "no display: " + s_why;
    }
    static void TearDownTestSuite() {
        if (s_xvfb && !s_xvfb->display().empty()) unsetenv("DISPLAY");
        delete s_xvfb;
        s_xvfb = nullptr;
        ResumeLeakCheck();
    }
    void SetUp() override {
        SandboxScene::SetUp();
        if (!s_why.empty()) GTEST_SKIP() << s_why;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (!Start(true)) GTEST_SKIP() << "no GL ES 3 window on display " << std::getenv("DISPLAY");
        window = dynamic_cast<SdlWindow*>(Application::Get().window());
        ASSERT_TRUE(window);
        ASSERT_EQ(window->videoDriver(), "x11");
    }
    // A left click at a screen point (pixels from the bottom-left), in the window's own
    // coordinates (from the top-left), one frame down and one frame up.
    void Click(Vector2 screen) {
        int x = int(screen.x), y = window->height() - 1 - int(screen.y);
        ASSERT_TRUE(window->PushMouseButton(x, y, true));
        Frames();
        ASSERT_TRUE(window->PushMouseButton(x, y, false));
        Frames();
    }

    SdlWindow* window = nullptr;
    static XvfbServer* s_xvfb;
    static std::string s_why;
};

XvfbServer* SandboxWindowTest::s_xvfb = nullptr;
std::string SandboxWindowTest::s_why;

TEST_F(SandboxWindowTest, MouseClickOnTheButtonCountsIt) {
    Frames(10);
    const std::string button = "SandboxOverlay/BottomPanel/ClickButton";
    ASSERT_EQ(TextOf(button + "/Label"), "Clicks: 0");
    Click(Centre(button));
    EXPECT_EQ(Overlay()->clicks(), 1);
    EXPECT_EQ(TextOf(button + "/Label"), "Clicks: 1");

    // Beside the button (on the panel) nothing is counted; on it again, the second click is.
    Rect r = ScreenRect(button);
    Click({r.x + r.width + 20, r.y + r.height / 2});
    EXPECT_EQ(Overlay()->clicks(), 1);
    Click({r.x + 30, r.y + r.height / 2});
    EXPECT_EQ(Overlay()->clicks(), 2);
    EXPECT_EQ(TextOf(button + "/Label"), "Clicks: 2");
}

} // namespace
} // namespace sandboxtest
