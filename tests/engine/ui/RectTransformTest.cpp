// Anchors, pivot and the canvas scaler: where rectangles land on screens of different sizes.
#include "UIFixture.h"

namespace uitest {
namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.width, w, 0.01f) << what;
    EXPECT_NEAR(r.height, h, 0.01f) << what;
}

class RectTransformTest : public UITest {};

TEST_F(RectTransformTest, AnchorsPivotAndScalerPlaceRectsOnScreen) {
    struct Screen {
        int w, h;
    };
    // Match height: the scale is screen height / 1920 whatever the width.
    for (Screen s : {Screen{1080, 1920}, Screen{540, 960}, Screen{600, 960}}) {
        Input::SetScreenSize(s.w, s.h);
        World::Get().Clear();
        float k = float(s.h) / 1920.f;
        float canvasW = float(s.w) / k; // canvas units across the screen
        GameObject* canvas = MakeCanvas();
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), k, 1e-6f);

        // Top-right corner, pivot at its own top-right, pulled in by (20, 30).
        auto* corner = MakeRect("Corner", canvas, {-20, -30}, {200, 100}, {1, 1});
        corner->SetPivot({1, 1});
        // Lower half, stretched, 20 units in from the sides and 10 from top and bottom.
        auto* band = MakeRect("Band", canvas, {0, 0}, {-40, -20});
        band->SetAnchorMin({0, 0});
        band->SetAnchorMax({1, 0.5f});
        // Inside the band: lower-left pivot at the band's centre, moved (10, 10).
        auto* inner = MakeRect("Inner", band->gameObject(), {10, 10}, {50, 50});
        inner->SetPivot({0, 0});
        Frames();

        std::string at = std::to_string(s.w) + "x" + std::to_string(s.h);
        ExpectRect(corner->screenRect(), (canvasW - 220) * k, (1920 - 130) * k, 200 * k, 100 * k, at + " corner");
        ExpectRect(band->screenRect(), 20 * k, 10 * k, (canvasW - 40) * k, 940 * k, at + " band");
        ExpectRect(inner->screenRect(), (canvasW / 2 + 10) * k, (480 + 10) * k, 50 * k, 50 * k, at + " inner");
        // The Transform carries the layout: its world position is the pivot in pixels.
        Vector3 p = corner->transform()->position();
        EXPECT_NEAR(p.x, (canvasW - 20) * k, 0.01f) << at;
        EXPECT_NEAR(p.y, (1920 - 30) * k, 0.01f) << at;
        // Sizes are in canvas units whatever the screen.
        EXPECT_NEAR(band->rect().width, canvasW - 40, 0.01f) << at;
        EXPECT_NEAR(band->rect().x, -(canvasW - 40) / 2, 0.01f) << at;
    }
}

TEST_F(RectTransformTest, ScalerBlendsWidthAndHeightLogarithmically) {
    CanvasScaler scaler;
    EXPECT_FLOAT_EQ(scaler.ScaleFor(540, 960), 0.5f);
    scaler.matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(scaler.ScaleFor(540, 1920), 0.5f);
    scaler.matchWidthOrHeight = 0.5f; // geometric mean of the two ratios
    EXPECT_NEAR(scaler.ScaleFor(540, 1920), std::sqrt(0.5f), 1e-5f);
}

TEST_F(RectTransformTest, ExpandKeepsTheWholeReferenceOnScreen) {
    CanvasScaler scaler;
    scaler.screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    struct Case {
        int w, h;
        float scale;
    } cases[] = {
        {540, 960, 0.5f},      // 9:16: the height, as before
        {390, 844, 390.f / 1080}, // 19.5:9: the width, the canvas grows taller
        {1080, 2400, 1.f},
        {768, 1024, 1024.f / 1920}, // 3:4: the height, the canvas grows wider
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(scaler.ScaleFor(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
    GameObject* canvas = MakeCanvas();
    auto* box = MakeRect("Box", canvas, {100, 50}, {10, 10});
    Frames();
    box->transform()->setPosition({540 + 300, 960 + 200, 0});
    EXPECT_NEAR(box->anchoredPosition().x, 300, 1e-3f);
    EXPECT_NEAR(box->anchoredPosition().y, 200, 1e-3f);

    // Re-parenting with the world placement kept keeps the box where it was on screen.
    auto* holder = MakeRect("Holder", canvas, {-200, -100}, {400, 400});
    box->transform()->SetParent(holder->transform(), true);
    Frames();
    EXPECT_NEAR(box->transform()->position().x, 840, 1e-3f);
    EXPECT_NEAR(box->anchoredPosition().x, 500, 1e-3f);
    EXPECT_NEAR(box->anchoredPosition().y, 300, 1e-3f);

    // A screen resize keeps anchored positions and moves the pixels.
    Input::SetScreenSize(540, 960);
    Frames();
    EXPECT_NEAR(box->transform()->position().x, 420, 1e-3f);
    EXPECT_NEAR(box->anchoredPosition().x, 500, 1e-3f);
}

} // namespace
} // namespace uitest
