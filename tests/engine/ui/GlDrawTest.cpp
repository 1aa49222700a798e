// Draws real frames into an off-screen GL ES 3 context and reads the pixels back. SDL is opened at
// run time so the UI needs no window code; without a usable context the tests are skipped.
#include "UIFixture.h"

#include "OverlayScript.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/render/GlBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITexture.h"

namespace uitest {
namespace {

constexpr int kW = 540, kH = 960;

} // namespace
} // namespace uitest

// The GL driver keeps a few allocations for the process (and unloads its modules at SDL_Quit, so
// they cannot be named); under the leak checker the GL suite runs with it paused.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace uitest {
namespace {

// An SDL offscreen window with a GL ES 3.0 context, made once for the suite.
struct GlContext {
    void* lib = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string why;

    decltype(&SDL_Init) init = nullptr;
    decltype(&SDL_Quit) quit = nullptr;
    decltype(&SDL_GL_SetAttribute) setAttribute = nullptr;
    decltype(&SDL_CreateWindow) createWindow = nullptr;
    decltype(&SDL_DestroyWindow) destroyWindow = nullptr;
    decltype(&SDL_GL_CreateContext) createContext = nullptr;
    decltype(&SDL_GL_DeleteContext) deleteContext = nullptr;
    decltype(&SDL_GL_MakeCurrent) makeCurrent = nullptr;
    decltype(&SDL_GetError) getError = nullptr;

    template <class F> bool Load(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(lib, name));
        return f != nullptr;
    }
    bool Open() {
        lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return why = "libSDL2 not found", false;
        if (!(Load(init, "SDL_Init") && Load(quit, "SDL_Quit") && Load(setAttribute, "SDL_GL_SetAttribute") &&
              Load(createWindow, "SDL_CreateWindow") && Load(destroyWindow, "SDL_DestroyWindow") &&
              Load(createContext, "SDL_GL_CreateContext") && Load(deleteContext, "SDL_GL_DeleteContext") &&
              Load(makeCurrent, "SDL_GL_MakeCurrent") && Load(getError, "SDL_GetError")))
            return why = "libSDL2 lacks a function", false;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (init(SDL_INIT_VIDEO) != 0) return why = std::string("SDL_Init: ") + getError(), false;
        setAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        setAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        setAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = createWindow("ui-test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return why = std::string("SDL_CreateWindow: ") + getError(), false;
        context = createContext(window);
        if (!context) return why = std::string("SDL_GL_CreateContext: ") + getError(), false;
        makeCurrent(window, context);
        return true;
    }
    void Close() {
        if (context) deleteContext(context);
        if (window) destroyWindow(window);
        if (quit) quit();
        context = nullptr;
        window = nullptr;
    }
};

GlContext* g_gl = nullptr;

class GlDrawTest : public UITest {
protected:
    static void SetUpTestSuite() {
        if (__lsan_disable) __lsan_disable();
        g_gl = new GlContext();
        if (g_gl->Open())
            GlContextCreated();
        else
            g_gl->Close();
    }
    static void TearDownTestSuite() {
        if (g_gl->context) GlContextDestroyed();
        g_gl->Close();
        delete g_gl;
        g_gl = nullptr;
        if (__lsan_enable) __lsan_enable();
    }
    void SetUp() override {
        if (!g_gl->context) GTEST_SKIP() << "no GL ES 3 context: " << g_gl->why;
        UITest::SetUp();
        Input::SetScreenSize(kW, kH);
        // The UI draws through the render backend, as in the game.
        RenderSystem::Get().SetBackend(CreateGlBackend());
        ui->SetRenderingEnabled(true);
        canvas = MakeCanvas();
    }
    void TearDown() override {
        if (!g_gl->context) return;
        ui->ReleaseGraphics();
        UITest::TearDown();
        RenderSystem::Get().SetBackend(nullptr);
    }
    // One frame over a black screen, then the pixels (bottom row first).
    void Draw() {
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Frames();
        pixels.assign(size_t(kW) * kH * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // UI_TEST_DUMP=/tmp/frame writes each frame as /tmp/frame0.ppm, ... to look at.
        if (const char* dump = std::getenv("UI_TEST_DUMP")) {
            static int n = 0;
            FILE* f = std::fopen((std::string(dump) + std::to_string(n++) + ".ppm").c_str(), "wb");
            std::fprintf(f, "P6 %d %d 255\n", kW, kH);
            for (int y = kH - 1; y >= 0; --y)
                for (int x = 0; x < kW; ++x) std::fwrite(&pixels[(size_t(y) * kW + size_t(x)) * 4], 1, 3, f);
            std::fclose(f);
        }
    }
    struct Px {
        int r, g, b;
    };
    Px At(int x, int y) const {
        const uint8_t* p = &pixels[(size_t(y) * kW + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    static bool Near(Px p, int r, int g, int b, int tol = 8) {
        return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
    }

    GameObject* canvas = nullptr;
    std::vector<uint8_t> pixels;
};

TEST_F(GlDrawTest, RedImageFillsItsRectangleAndNothingElse) {
    // Canvas units at half scale: 400x200 at (-300, 400) from the centre -> pixels 20..220 x 630..730.
    auto* rt = MakeRect("Red", canvas, {-300, 400}, {400, 200});
    Add<Image>(rt)->color = Color{1, 0, 0, 1};
    Draw();
    Rect r = rt->screenRect();
    ASSERT_NEAR(r.x, 20, 0.01f);
    ASSERT_NEAR(r.y, 630, 0.01f);
    for (auto [x, y] : {std::pair{21, 631}, {120, 680}, {218, 728}}) EXPECT_TRUE(Near(At(x, y), 255, 0, 0)) << x << "," << y;
    for (auto [x, y] : {std::pair{18, 680}, {222, 680}, {120, 628}, {120, 732}, {400, 100}})
        EXPECT_TRUE(Near(At(x, y), 0, 0, 0)) << x << "," << y;
}

TEST_F(GlDrawTest, ShapesTexturesTextAndClipping) {
    // A white circle: its centre is drawn, the corners of its square are not.
    auto* circle = MakeRect("Circle", canvas, {-300, -400}, {200, 200}); // pixels 70..170 x 230..330
    auto* img = Add<Image>(circle);
    img->shape = ImageShape::Circle;
    // A rounded rectangle with a blue outline around a green fill.
    auto* round = MakeRect("Round", canvas, {200, -400}, {300, 200}); // pixels 295..445 x 230..330
    auto* ri = Add<Image>(round);
    ri->shape = ImageShape::RoundedRectangle;
    ri->cornerRadius = 60;
    ri->color = Color{0, 1, 0, 1};
    ri->outlineWidth = 12;
    ri->outlineColor = Color{0, 0, 1, 1};
    // A 2x2 texture whose top-left texel is red and the rest blue, shown upright.
    auto tex = std::make_shared<UITexture>(2, 2);
    tex->Fill(Color{0, 0, 1, 1});
    tex->SetPixel(0, 0, Color{1, 0, 0, 1});
    auto* picture = MakeRect("Picture", canvas, {0, 0}, {200, 200}); // pixels 220..320 x 430..530
    Add<RawImage>(picture)->SetTexture(tex);
    // A masked viewport with an image sticking out of its right side.
    auto* view = MakeRect("View", canvas, {0, 600}, {200, 200}); // pixels 220..320 x 730..830
    Add<RectMask2D>(view);
    auto* inside = MakeRect("Wide", view->gameObject(), {100, 0}, {400, 100});
    Add<Image>(inside)->color = Color{1, 1, 0, 1};
    // The distance-field shapes in a row: pixels 30..110, 130..210, ... x 540..620.
    ImageShape shapes[] = {ImageShape::Star, ImageShape::Heart, ImageShape::Gem, ImageShape::Crown, ImageShape::Arrow};
    for (int i = 0; i < 5; ++i) {
        auto* s = MakeRect("Shape" + std::to_string(i), canvas, {-400 + 200 * float(i), 200}, {160, 160});
        auto* si = Add<Image>(s);
        si->shape = shapes[i];
        si->color = Color{1, 0.5f, 0, 1};
    }
    // White text.
    auto* label = MakeRect("Label", canvas, {0, -800}, {1000, 120}); // pixels 20..520 x 50..110
    auto* text = Add<Text>(label);
    text->SetText("ДРИФТ Drift İı");
    text->SetFontSize(100);
    text->alignment = TextAnchor::MiddleCenter;
    Draw();

    EXPECT_TRUE(Near(At(120, 280), 255, 255, 255)) << "circle centre";
    EXPECT_TRUE(Near(At(168, 280), 255, 255, 255)) << "circle's right edge";
    EXPECT_TRUE(Near(At(72, 232), 0, 0, 0)) << "circle's square corner";
    EXPECT_TRUE(Near(At(370, 280), 0, 255, 0)) << "rounded fill";
    EXPECT_TRUE(Near(At(370, 232), 0, 0, 255)) << "outline along the bottom edge";
    EXPECT_TRUE(Near(At(296, 231), 0, 0, 0)) << "rounded corner cut away";
    EXPECT_TRUE(Near(At(240, 510), 255, 0, 0)) << "texture's first row at the top";
    EXPECT_TRUE(Near(At(300, 450), 0, 0, 255));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Near(At(70 + 100 * i, 580), 255, 128, 0, 12)) << "shape " << i << " centre";
        EXPECT_TRUE(Near(At(32 + 100 * i, 618), 0, 0, 0)) << "shape " << i << " corner";
    }
    EXPECT_TRUE(Near(At(300, 780), 255, 255, 0)) << "inside the mask";
    EXPECT_TRUE(Near(At(340, 780), 0, 0, 0)) << "clipped by the mask";

    int lit = 0;
    for (int y = 40; y < 120; ++y)
        for (int x = 20; x < 520; ++x) lit += At(x, y).r >= 128;
    EXPECT_GT(lit, 500) << "the text is drawn";

    ui->SetRenderingEnabled(false);
    Draw();
    EXPECT_TRUE(Near(At(120, 280), 0, 0, 0)) << "rendering disabled draws nothing";
}

// Letters first seen after the atlas is on the GPU, then a size never drawn before: each frame
// must show exactly what a renderer that uploads the whole atlas from scratch shows.
TEST_F(GlDrawTest, LettersAddedInLaterFramesDrawLikeAFreshUpload) {
    auto* label = MakeRect("Label", canvas, {0, 0}, {1000, 300});
    auto* text = Add<Text>(label);
    text->alignment = TextAnchor::MiddleCenter;
    text->SetFontSize(60);
    text->SetText("Drift");
    Draw();
    for (auto [letters, size] : {std::pair{"ДРИФТ İı Şğ 0123456789 +%", 60}, {"ДРИФТ Drift", 87}}) {
        text->SetText(letters);
        text->SetFontSize(size);
        Draw();
        std::vector<uint8_t> later = pixels;
        ui->ReleaseGraphics();
        Draw();
        int lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] >= 128;
        EXPECT_GT(lit, 1000) << letters;
        EXPECT_TRUE(later == pixels) << letters << " at " << size << " differs from a fresh upload";
    }
}

} // namespace
} // namespace uitest

namespace uitest {
namespace {

TEST_F(GlDrawTest, OverlayTemplateDrawsOverTheFrame) {
    OverlayScript::Register();
    GameObject* overlay = LoadOverlayTemplate()->Instantiate();
    Draw();
    Rect button = overlay->transform()->Find("ClickButton")->gameObject()->GetComponent<RectTransform>()->screenRect();
    // Inside the white outline, left of the label: the button's own blue.
    EXPECT_TRUE(Near(At(int(button.x + 20), int(button.y + button.height / 2)), 0x2d, 0x7f, 0xf9)) << "button";
    EXPECT_TRUE(Near(At(int(button.x + 1), int(button.y + button.height / 2)), 255, 255, 255, 40)) << "outline";
    Rect title = overlay->transform()->Find("Title")->gameObject()->GetComponent<RectTransform>()->screenRect();
    int bright = 0;
    for (int y = int(title.y); y < int(title.y + title.height); ++y)
        for (int x = int(title.x); x < int(title.x + title.width); ++x) bright += At(x, y).r > 200;
    EXPECT_GT(bright, 300) << "the title is drawn";
}

} // namespace
} // namespace uitest
