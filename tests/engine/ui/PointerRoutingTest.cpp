// Which object a press reaches: the top-most raycast target, never through a hidden panel.
#include "UIFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

class PointerRoutingTest : public UITest {
protected:
    // A button with an image, counting its clicks.
    Button* MakeButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, int* clicks) {
        auto* rt = MakeRect(name, parent, pos, size);
        Add<Image>(rt);
        auto* b = Add<Button>(rt);
        b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }
    // Screen point of a canvas position (the canvas is 1080x1920 units, pixels at this size).
    static Vector2 At(float x, float y) { return {540 + x, 960 + y}; }
};

TEST_F(PointerRoutingTest, ButtonCountsClicksAndShowsThePress) {
    GameObject* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton("Play", canvas, {0, 0}, {300, 120}, &clicks);
    b->pressedScale = 0.9f;
    auto* image = b->gameObject()->GetComponent<Image>();

    Press(At(10, 10));
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(image->tint, b->pressedColor);
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, 0.9f);
    EXPECT_EQ(clicks, 0) << "a click needs the release";
    Lift(At(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(image->tint, b->normalColor);
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, 1.f);

    Tap(At(-100, 40));
    Tap(At(149, -59));
    EXPECT_EQ(clicks, 3);
    Tap(At(200, 0)); // outside
    EXPECT_EQ(clicks, 3);

    // Pressed, dragged off and released elsewhere: no click.
    Drag(At(0, 0), At(400, 0));
    EXPECT_EQ(clicks, 3);

    b->interactable = false;
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 3);
    Frames();
    EXPECT_EQ(image->tint, b->disabledColor);
}

TEST_F(PointerRoutingTest, PressGoesToTheTopMostTargetInDrawingOrder) {
    GameObject* canvas = MakeCanvas();
    int back = 0, front = 0;
    Button* a = MakeButton("Back", canvas, {0, 0}, {400, 400}, &back);
    MakeButton("Front", canvas, {200, 0}, {400, 400}, &front); // later sibling: drawn on top
    Tap(At(100, 0)); // where both overlap
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    Tap(At(-150, 0)); // only the back one
    EXPECT_EQ(back, 1);

    a->transform()->SetAsLastSibling(); // now drawn last, so on top
    Tap(At(100, 0));
    EXPECT_EQ(back, 2);
    EXPECT_EQ(front, 1);

    // A child graphic of a button (its icon) passes the press up to the button.
    auto* icon = MakeRect("Icon", a->gameObject(), {0, 0}, {50, 50});
    Add<Image>(icon);
    Tap(At(0, 0));
    EXPECT_EQ(back, 3);
}

TEST_F(PointerRoutingTest, HigherCanvasSortingOrderIsOnTop) {
    GameObject* overlay = MakeCanvas(5, "Overlay");
    GameObject* base = MakeCanvas(0, "Base"); // enabled later but sorted below
    int low = 0, high = 0;
    MakeButton("Low", base, {0, 0}, {200, 200}, &low);
    MakeButton("High", overlay, {0, 0}, {200, 200}, &high);
    Tap(At(0, 0));
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
}

TEST_F(PointerRoutingTest, HiddenOrPassThroughPanelsDoNotTakeThePress) {
    GameObject* canvas = MakeCanvas();
    int under = 0, onPanel = 0;
    MakeButton("Under", canvas, {0, 0}, {300, 300}, &under);
    auto* panel = MakeFill("Panel", canvas);
    auto* background = Add<Image>(panel);
    background->color = Color::clear(); // invisible, still catches the press
    MakeButton("Ok", panel->gameObject(), {0, -500}, {300, 100}, &onPanel);

    Tap(At(0, 0));
    EXPECT_EQ(under, 0) << "the open panel covers the button";
    Tap(At(0, -500));
    EXPECT_EQ(onPanel, 1);

    panel->gameObject()->SetActive(false);
    Tap(At(0, 0));
    EXPECT_EQ(under, 1);
    Tap(At(0, -500));
    EXPECT_EQ(onPanel, 1) << "a hidden panel's button gets nothing";

    panel->gameObject()->SetActive(true);
    background->raycastTarget = false;
    Tap(At(0, 0));
    EXPECT_EQ(under, 2);

    background->raycastTarget = true;
    auto* group = Add<CanvasGroup>(panel);
    group->blocksRaycasts = false;
    Tap(At(0, 0));
    EXPECT_EQ(under, 3);
    Tap(At(0, -500));
    EXPECT_EQ(onPanel, 1);

    group->blocksRaycasts = true;
    group->interactable = false; // seen but not usable: blocks, never clicks
    Tap(At(0, -500));
    Tap(At(0, 0));
    EXPECT_EQ(onPanel, 1);
    EXPECT_EQ(under, 3);

    // Text is not a raycast target unless asked.
    group->interactable = true;
    panel->gameObject()->SetActive(false);
    auto* label = MakeRect("Label", canvas, {0, 0}, {600, 600});
    Add<Text>(label)->SetText("Title");
    Tap(At(0, 0));
    EXPECT_EQ(under, 4);
}

TEST_F(PointerRoutingTest, ReportsWhetherThePointerIsOverUI) {
    GameObject* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton("Pause", canvas, {0, 800}, {200, 200}, &clicks);
    EXPECT_FALSE(UISystem::IsPointerOverUI());
    Press(At(0, 800));
    EXPECT_TRUE(UISystem::IsPointerOverUI());
    EXPECT_TRUE(ui->pressStartedOverUI());
    EXPECT_EQ(ui->Raycast(At(0, 800))->name(), "Pause");
    Lift(At(0, 800));
    Press(At(0, -500));
    EXPECT_FALSE(UISystem::IsPointerOverUI());
    EXPECT_FALSE(ui->pressStartedOverUI());
    // The same press still reaches the game as a touch.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, At(0, -500));
    Lift(At(0, -500));
}

} // namespace
} // namespace uitest
