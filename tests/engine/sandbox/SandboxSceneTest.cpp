// The Sandbox scene's behaviour without a window: real physics, the gate's counts and the overlay's
// widgets driving the scene through pointer input, as a finger would.
#include "SandboxFixture.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/sandbox/Shuttle.h"
#include "engine/sandbox/TriggerCounter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"

namespace sandboxtest {
namespace {

const std::string kPanel = "SandboxOverlay/BottomPanel/";

class SandboxSceneTest : public SandboxScene {
protected:
    void SetUp() override {
        SandboxScene::SetUp();
        ASSERT_TRUE(Start());
    }
    // One frame passes after the press and one after the release, so the UI meets them in separate
    // updates and the effects of the release are in place when this returns.
    static void Tap(Vector2 p) {
        Input::PointerDown(p);
        Frames();
        Input::PointerUp(p);
        Frames();
    }
    // Counting from 1 puts the last move exactly on the end point before the release there: 240
    // pixels in 6 steps give six moves of 40, one per frame. With no steps the pointer would jump
    // to the end only at the release.
    static void Drag(Vector2 from, Vector2 to, int steps) {
        Input::PointerDown(from);
        Frames();
        for (int i = 1; i <= steps; ++i) {
            Input::PointerMove(from + (to - from) * (float(i) / float(steps)));
            Frames();
        }
        Input::PointerUp(to);
        Frames();
    }
};

TEST_F(SandboxSceneTest, BallDropsBouncesAndComesToRestOnTheGround) {
    GameObject* ball = Find("Ball");
    ASSERT_TRUE(ball);
    ASSERT_EQ(World::Get().FindObjectsOfType<Rigidbody>().size(), 2u) << "the set's own static ball is gone";
    Vector3 start = ball->transform()->position();
    EXPECT_GT(start.y, 3.f);

    // Heights count towards the bounce only after the landing; otherwise the drop from above 3
    // would pass the 1.2 check by itself.
    float lowest = start.y, highestAfterLanding = 0;
    bool landed = false;
    for (int frame = 0; frame < 240; ++frame) {
        Frames();
        float y = ball->transform()->position().y;
        // The centre rests at 0.8, so the slightly higher 0.9 lets a frame close to the contact
        // count as the landing.
        if (!landed && y < 0.9f) landed = true;
        if (landed) highestAfterLanding = std::max(highestAfterLanding, y);
        lowest = std::min(lowest, y);
    }
    EXPECT_TRUE(landed);
    EXPECT_GT(highestAfterLanding, 1.2f) << "it bounces";
    EXPECT_GT(lowest, 0.5f) << "the ground holds it";
    Vector3 end = ball->transform()->position();
    EXPECT_NEAR(end.y, 0.8f, 0.03f) << "resting on the ground at its radius";
    EXPECT_NEAR(end.x, start.x, 0.05f);
    EXPECT_NEAR(end.z, start.z, 0.05f);
    // A height near 0.8 could also be a moment within a bounce; the low speed shows that the ball
    // has stopped.
    EXPECT_LT(ball->GetComponent<Rigidbody>()->velocity.magnitude(), 0.05f);
}

TEST_F(SandboxSceneTest, ShuttleCrossesTheGateBothWaysAndTheOverlayShowsTheCounts) {
    auto* gate = World::Get().FindObjectOfType<TriggerCounter>();
    ASSERT_TRUE(gate);
    auto* tint = gate->gameObject()->GetComponent<MeshRenderer>();
    bool sawInside = false;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        Frames();
        // The text is compared in the very frame a count changes, so an overlay lagging by one
        // frame fails. The assertion ends the test at the first wrong frame.
        ASSERT_EQ(TextOf("SandboxOverlay/Info/Counts"),
                  fmt::format("Gate: enter {} \u00b7 exit {}", gate->enterCount(), gate->exitCount()))
            << "frame " << frame;
        if (gate->insideCount() == 1 && !sawInside) {
            sawInside = true;
            EXPECT_EQ(tint->material()->color(), gate->occupiedColor);
        }
        // The bounds are checked every frame because the totals after the loop could come out
        // right even if the inside count had strayed in between.
        ASSERT_GE(gate->insideCount(), 0);
        ASSERT_LE(gate->insideCount(), 1);
    }
    // Two passes in 8 s at 4 m/s over an 11 m run: out and back.
    EXPECT_EQ(gate->enterCount(), 2);
    EXPECT_EQ(gate->exitCount(), 2);
    EXPECT_TRUE(sawInside);
    EXPECT_EQ(tint->material()->color(), gate->idleColor);
}

TEST_F(SandboxSceneTest, OverlayWidgetsDriveTheScene) {
    Frames(2);
    SandboxOverlay* overlay = Overlay();
    ASSERT_TRUE(overlay);

    Tap(Centre(kPanel + "ClickButton"));
    // The second tap lands on the label inside the button and must count as a click on the button.
    Tap(Centre(kPanel + "ClickButton/Label"));
    EXPECT_EQ(overlay->clicks(), 2);
    EXPECT_EQ(TextOf(kPanel + "ClickButton/Label"), "Clicks: 2");

    Rect slider = ScreenRect(kPanel + "SpeedSlider");
    Tap({slider.x + slider.width * 0.9f, slider.y + slider.height / 2});
    EXPECT_NEAR(World::Get().FindObjectOfType<Shuttle>()->speed, 9.f, 0.05f);
    EXPECT_EQ(TextOf("SandboxOverlay/Info/Speed"), "Shuttle 9.0 m/s");

    ASSERT_TRUE(RenderSettings::fog());
    // One tap goes to the label and the next to the box, so both parts of the toggle have to work.
    Tap(Centre(kPanel + "FogToggle/Label"));
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_FALSE(Get<Image>(kPanel + "FogToggle/Box/Check")->enabled()) << "the check mark hides";
    Tap(Centre(kPanel + "FogToggle/Box"));
    EXPECT_TRUE(RenderSettings::fog());

    // A card paints the car in its colour; dragging the strip scrolls it without painting.
    auto paint = [] { return Get<MeshRenderer>("Car")->material()->GetColor("_MaskedColor"); };
    Color card3 = Get<Image>(kPanel + "Cards/Content/Card3")->color;
    // If the car already had this colour, the check after the tap would pass with nothing painted.
    ASSERT_NE(paint(), card3);
    Tap(Centre(kPanel + "Cards/Content/Card3"));
    EXPECT_EQ(paint(), card3);

    auto* bar = Get<Scrollbar>(kPanel + "CardsBar");
    EXPECT_LT(bar->size(), 1.f) << "eight cards are wider than the view";
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
    Vector2 c = Centre(kPanel + "Cards");
    Drag(c + Vector2{120, 0}, c - Vector2{120, 0}, 6);
    // The extra frames leave time for any movement after the release before the position is read.
    Frames(30);
    EXPECT_GT(bar->value(), 0.1f);
    // The drag also ends in a release over the strip; the unchanged colour shows it was not taken
    // for a tap on a card.
    EXPECT_EQ(paint(), card3);
}

} // namespace
} // namespace sandboxtest
