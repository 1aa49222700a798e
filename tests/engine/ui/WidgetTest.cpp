// Slider and toggle values from presses and drags.
#include "UIFixture.h"

#include <vector>

#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace uitest {
namespace {

class WidgetTest : public UITest {
protected:
    // Turns an offset from the centre of the 1080x1920 screen into a pointer position. Rectangles
    // made at {0, 0} on the canvas are centred there too.
    static Vector2 At(float x, float y) { return {540 + x, 960 + y}; }
};

// One slider goes through all the steps in turn, so each part starts from the value and settings
// the previous one left.
TEST_F(WidgetTest, SliderFollowsPressAndDrag) {
    GameObject* canvas = MakeCanvas();
    auto* rt = MakeRect("Volume", canvas, {0, 0}, {800, 60}); // x from -400 to 400
    Add<Image>(rt);
    auto* fill = MakeRect("Fill", rt->gameObject(), {0, 0}, {0, 0});
    auto* handle = MakeRect("Handle", rt->gameObject(), {0, 0}, {40, 60});
    auto* slider = Add<Slider>(rt);
    slider->minValue = 10;
    slider->maxValue = 20;
    slider->fillRect = fill;
    slider->handleRect = handle;
    std::vector<float> seen;
    slider->onValueChanged.Add([&](float v) { seen.push_back(v); });

    // (-200 + 400) / 800 = 0.25, and a quarter of the range 10 to 20 gives 12.5. The press alone
    // sets the value, before any movement or release.
    Press(At(-200, 0)); // a quarter along
    EXPECT_NEAR(slider->value(), 12.5f, 1e-3f);
    for (float x : {0.f, 100.f, 200.f}) MoveTo(At(x, 10));
    EXPECT_NEAR(slider->value(), 17.5f, 1e-3f);
    // The pointer is now outside both the slider and the screen, yet the drag still belongs to the
    // slider.
    MoveTo(At(900, 0)); // past the end: clamped
    EXPECT_FLOAT_EQ(slider->value(), 20.f);
    Lift(At(900, 0));
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back(), 20.f);
    // The slider shows its value through anchors, as a fraction of its own width: 1 at the
    // maximum.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1.f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 1.f);

    // Ends at (-100 + 400) / 800 = 0.375, which is 13.75.
    Drag(At(0, 0), At(-100, 0), 4);
    EXPECT_NEAR(slider->value(), 13.75f, 1e-3f);
    Frames();
    EXPECT_NEAR(handle->screenRect().x + 20, 540 - 100, 0.01f) << "the handle sits at the value";

    slider->wholeNumbers = true;
    slider->direction = UIDirection::RightToLeft;
    // Three quarters of the range is 17.5, which wholeNumbers rounds to 18.
    Press(At(-200, 0)); // a quarter from the left is three quarters from the right
    EXPECT_FLOAT_EQ(slider->value(), 18.f);
    Lift(At(-200, 0));

    slider->interactable = false;
    // If the slider still reacted, this far right position would give a value near the minimum, as
    // the direction is reversed.
    Tap(At(390, 0));
    EXPECT_FLOAT_EQ(slider->value(), 18.f);
}

TEST_F(WidgetTest, ToggleFlipsOnEachClick) {
    GameObject* canvas = MakeCanvas();
    auto* rt = MakeRect("Sound", canvas, {0, 0}, {100, 100});
    Add<Image>(rt);
    auto* check = MakeRect("Check", rt->gameObject(), {0, 0}, {60, 60});
    auto* mark = Add<Image>(check);
    auto* toggle = Add<Toggle>(rt);
    toggle->graphic = mark;
    std::vector<bool> seen;
    toggle->onValueChanged.Add([&](bool on) { seen.push_back(on); });
    ASSERT_TRUE(toggle->isOn());

    // The mark covers the toggle's centre and is still enabled, so this tap has to pass through a
    // child as well.
    Tap(At(0, 0));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(mark->enabled());
    Tap(At(20, 20)); // on the check mark, which passes the press to the toggle
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(mark->enabled());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    // Changes the state from on to off silently; SetIsOn(false) then finds nothing to change.
    // Neither call may add a third event.
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetIsOn(false);
    EXPECT_EQ(seen.size(), 2u) << "no event without a change";
}

} // namespace
} // namespace uitest
