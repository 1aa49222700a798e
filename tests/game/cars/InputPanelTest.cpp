/*
 * Feeds pointer events to the steering panel and checks what it publishes: a pressed flag, a
 * horizontal value and an event on each change of the flag. The flag, the value and the event are
 * static members of the panel, so the tests read them through the class and collect the event's
 * values in a list. Input takes effect only when frames run, so each pointer call is followed by
 * some before a check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/cars/InputPanel.h"
#include "game/framework/DependencyInjector.h"
#include "game/ui/QuitPanel.h"
#include "support/GameFixture.h"

using drift::InputPanel;

namespace {

class InputPanelTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // On this screen the centre is x = 540 and the steering area ends at y = 1440, three
        // quarters of 1920, with y counted from the bottom.
        engine::Input::SetScreenSize(1080, 1920);
        panel = engine::GameObject::Create("InputPanel")->AddComponent<InputPanel>();
        InputPanel::onGettingInputChange.Add([this](bool v) { events.push_back(v); });
    }
    InputPanel* panel = nullptr;
    std::vector<bool> events;
};

TEST_F(InputPanelTest, RaisesOnEveryEdgeOfPressingInTheLowerThreeQuarters) {
    engine::Input::PointerDown({540, 400});
    Frames(2);
    EXPECT_TRUE(InputPanel::IsGettingInput);
    EXPECT_FLOAT_EQ(InputPanel::XInput, 0.f); // the centre
    engine::Input::PointerUp({540, 400});
    Frames(2);
    EXPECT_FALSE(InputPanel::IsGettingInput);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(InputPanel::XInput, 0.f);

    // The top quarter never steers; dragging down into the area does.
    events.clear();
    engine::Input::PointerDown({540, 1800});
    Frames(2);
    EXPECT_TRUE(events.empty());
    // The pointer stays down and only moves, so entering the area counts as a press. The offset of
    // 360 over the scale of 250 would be 1.44, and XInput is held to 1.
    engine::Input::PointerMove({900, 800});
    Frames(2);
    EXPECT_EQ(events, std::vector<bool>{true});
    EXPECT_FLOAT_EQ(InputPanel::XInput, 1.f); // 360 px right of centre, scale capped at 250 px
    engine::Input::PointerUp({900, 800});
    Frames(2);
}

TEST_F(InputPanelTest, TheHorizontalScaleIsSeventyPercentOfANarrowScreen) {
    engine::Input::SetScreenSize(600, 1000);
    // The panel was enabled in SetUp on the 1080-wide screen, so it is enabled again by hand to
    // take up the new size. Half of 600 is 300, 70 percent of that is 210, and an offset of 105
    // gives 0.5.
    panel->OnEnable();
    engine::Input::PointerDown({300 + 105, 200});
    Frames(2);
    EXPECT_NEAR(InputPanel::XInput, 0.5f, 1e-5f); // W = 210
    engine::Input::PointerUp({405, 200});
    Frames(2);
}

TEST_F(InputPanelTest, NothingIsRaisedWhileTheQuitDialogIsShownAndTheReleaseComesAfter) {
    engine::Input::PointerDown({540, 400});
    Frames(2);
    auto* quit = engine::GameObject::Create("QuitPanel")->AddComponent<drift::QuitPanel>();
    engine::Input::PointerUp({540, 400});
    Frames(2);
    EXPECT_EQ(events, std::vector<bool>{true});
    // The panel still remembers the press, and that is what lets the release be noticed as a
    // change once the dialog is hidden.
    EXPECT_TRUE(panel->lastFrameGotInput);
    quit->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

} // namespace
