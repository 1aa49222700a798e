// The scroll view: drag, scroll bar, elastic edges, inertia, clipping.
#include "UIFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UIMesh.h"

namespace uitest {
namespace {

// A 1000x400 horizontal scroll view at the canvas centre with 3000 units of content (so 2000
// can be scrolled), and a horizontal scroll bar below it.
class ScrollRectTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        GameObject* canvas = MakeCanvas();
        view = MakeRect("Scroll", canvas, {0, 0}, {1000, 400});
        Add<Image>(view)->color = Color::clear();
        Add<RectMask2D>(view);
        content = MakeRect("Content", view->gameObject(), {0, 0}, {3000, 400}, {0, 0.5f});
        content->SetPivot({0, 0.5f});
        auto* track = MakeRect("Bar", canvas, {0, -300}, {1000, 40});
        Add<Image>(track);
        auto* area = MakeFill("Area", track->gameObject());
        handle = MakeFill("Handle", area->gameObject());
        Add<Image>(handle);
        bar = Add<Scrollbar>(track);
        bar->handleRect = handle;
        scroll = Add<ScrollRect>(view);
        scroll->content = content;
        scroll->vertical = false;
        scroll->horizontalScrollbar = bar;
        Frames();
    }
    static Vector2 At(float x, float y) { return {540 + x, 960 + y}; }

    RectTransform *view = nullptr, *content = nullptr, *handle = nullptr;
    Scrollbar* bar = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectTest, DragMovesContentAndScrollBarValue) {
    scroll->inertia = false;
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-4f);
    EXPECT_NEAR(bar->size(), 1.f / 3.f, 1e-4f);

    Drag(At(300, 0), At(-700, 0)); // 1000 of the 2000 that can scroll
    EXPECT_NEAR(content->anchoredPosition().x, -1000, 0.01f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-4f);
    EXPECT_NEAR(bar->value(), 0.5f, 1e-4f);
    Frames(30);
    EXPECT_NEAR(bar->value(), 0.5f, 1e-4f) << "no inertia: it stays";

    // The scroll bar's handle dragged to the far end scrolls the content to its end.
    Rect h = handle->screenRect();
    Vector2 grab{h.x + h.width / 2, h.y + h.height / 2};
    Drag(grab, grab + Vector2{1000, 0}, 5);
    EXPECT_FLOAT_EQ(bar->value(), 1.f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.f, 1e-4f);
    EXPECT_NEAR(content->anchoredPosition().x, -2000, 0.01f);

    // Set from code (a carousel snapping): the content follows the bar.
    bar->SetValue(0.25f);
    EXPECT_NEAR(content->anchoredPosition().x, -500, 0.01f);
}

TEST_F(ScrollRectTest, PulledPastTheEdgeItStretchesAndSnapsBack) {
    Drag(At(-300, 0), At(0, 0), 6, false); // pull right at the start: nothing there
    float pulled = content->anchoredPosition().x;
    // 300 of pull gives (1 - 1 / (300 * 0.55 / 1000 + 1)) * 1000 of movement.
    EXPECT_NEAR(pulled, (1 - 1 / (300 * 0.55f / 1000 + 1)) * 1000, 0.5f);
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
    EXPECT_LT(bar->size(), 1.f / 3.f) << "the handle shrinks while over-pulled";
    Lift(At(0, 0));
    Frames(6);
    float part = content->anchoredPosition().x;
    EXPECT_GT(part, 0.f);
    EXPECT_LT(part, pulled);
    Frames(60);
    EXPECT_NEAR(content->anchoredPosition().x, 0, 0.5f);
    EXPECT_NEAR(bar->size(), 1.f / 3.f, 1e-3f);

    // And past the far end it comes back to the end.
    scroll->SetHorizontalNormalizedPosition(1);
    Drag(At(0, 0), At(-400, 0), 4);
    EXPECT_LT(content->anchoredPosition().x, -2000.f);
    Frames(90);
    EXPECT_NEAR(content->anchoredPosition().x, -2000, 0.5f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.f, 1e-3f);
}

TEST_F(ScrollRectTest, InertiaCoastsAfterAFlickAndStops) {
    Drag(At(200, 0), At(-200, 0), 3); // fast: 400 in three frames
    float atRelease = content->anchoredPosition().x;
    EXPECT_LE(atRelease, -400.f) << "followed the finger, then coasted in the release frame";
    EXPECT_LT(scroll->velocity().x, -1000.f);
    Frames(10);
    EXPECT_LT(content->anchoredPosition().x, atRelease - 100) << "keeps going";
    Frames(600);
    EXPECT_FLOAT_EQ(scroll->velocity().x, 0.f);
    float v = scroll->horizontalNormalizedPosition();
    EXPECT_GE(v, -1e-3f);
    EXPECT_LE(v, 1 + 1e-3f);

    // A new press stops the coasting.
    scroll->SetHorizontalNormalizedPosition(0);
    Drag(At(200, 0), At(-200, 0), 3);
    Frames(2);
    Press(At(0, 0));
    EXPECT_FLOAT_EQ(scroll->velocity().x, 0.f);
    Lift(At(0, 0));
}

TEST_F(ScrollRectTest, ItemsClickWhenTappedAndScrollWhenDragged) {
    scroll->inertia = false;
    int clicks = 0;
    auto* card = MakeRect("Card", content->gameObject(), {200, 0}, {300, 300}, {0, 0.5f});
    Add<Image>(card);
    Add<Button>(card)->onClick.Add([&] { ++clicks; });
    Frames();
    Vector2 onCard = At(-500 + 200, 0);
    Tap(onCard);
    EXPECT_EQ(clicks, 1);
    Drag(onCard, onCard - Vector2{300, 0}, 6);
    EXPECT_EQ(clicks, 1) << "the drag belongs to the scroll view";
    EXPECT_NEAR(content->anchoredPosition().x, -300, 0.01f);
    EXPECT_FALSE(card->gameObject()->GetComponent<Button>()->isPressed());
}

TEST_F(ScrollRectTest, ViewportClipsDrawingAndPresses) {
    // A card just right of the viewport but still on screen.
    auto* card = MakeRect("Card", content->gameObject(), {1050, 0}, {100, 100}, {0, 0.5f});
    Add<Image>(card)->color = Color{1, 0, 0, 1};
    auto* half = MakeRect("Half", content->gameObject(), {950, 0}, {100, 100}, {0, 0.5f});
    Add<Image>(half);
    Frames();
    EXPECT_EQ(ui->Raycast(At(-500 + 1050, 0)), nullptr);
    EXPECT_EQ(ui->Raycast(At(-500 + 960, 0)), half->gameObject());
    EXPECT_EQ(ui->Raycast(At(-500 + 1010, 0)), nullptr) << "the half outside the viewport";

    const UIMesh& mesh = ui->BuildMesh();
    int clippedQuads = 0;
    for (auto& b : mesh.batches) {
        if (!b.clip.enabled) continue;
        EXPECT_EQ(b.clip.x, 40);
        EXPECT_EQ(b.clip.w, 1000);
        EXPECT_EQ(b.clip.y, 960 - 200);
        EXPECT_EQ(b.clip.h, 400);
        clippedQuads += int(b.indexCount / 6);
    }
    EXPECT_EQ(clippedQuads, 1) << "only the half-visible card is drawn; the hidden one is culled";
}

// A vertical list (the log console): rows stacked by a layout group, content grown by a fitter,
// starting at the top (vertical position 1) with a bottom-to-top scroll bar.
TEST_F(UITest, VerticalListScrollsFromTheTop) {
    GameObject* canvas = MakeCanvas();
    auto* view = MakeRect("Logs", canvas, {0, 0}, {800, 1000});
    Add<Image>(view);
    Add<RectMask2D>(view);
    auto* content = MakeRect("Rows", view->gameObject(), {0, 0}, {800, 0}, {0.5f, 1});
    content->SetPivot({0.5f, 1});
    Add<VerticalLayoutGroup>(content)->SetSpacing(10);
    Add<ContentSizeFitter>(content)->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 30; ++i) Add<Image>(MakeRect("Row" + std::to_string(i), content->gameObject(), {0, 0}, {800, 90}));
    auto* barRect = MakeRect("Bar", canvas, {450, 0}, {30, 1000});
    auto* handle = MakeFill("Handle", barRect->gameObject());
    auto* bar = Add<Scrollbar>(barRect);
    bar->direction = UIDirection::BottomToTop;
    bar->handleRect = handle;
    auto* scroll = Add<ScrollRect>(view);
    scroll->content = content;
    scroll->horizontal = false;
    scroll->inertia = false;
    scroll->verticalScrollbar = bar;
    Frames(2);
    EXPECT_NEAR(content->rect().height, 30 * 90 + 29 * 10, 0.01f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f, 1e-4f) << "the top row is shown first";
    EXPECT_NEAR(bar->value(), 1.f, 1e-4f);
    EXPECT_NEAR(bar->size(), 1000.f / 2990.f, 1e-4f);

    Drag({540, 900}, {540, 900 + 995}, 5); // push the list up by half of what is hidden
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-3f);
    EXPECT_NEAR(bar->value(), 0.5f, 1e-3f);
    bar->SetValue(0);
    EXPECT_NEAR(content->anchoredPosition().y, 1990, 0.01f) << "the last row at the bottom";
}

} // namespace
} // namespace uitest
