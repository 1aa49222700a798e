/*
 * Checks how a full-screen UI rectangle is shrunk to the part of the screen free of notches and
 * bars, and how simulated insets are parsed and applied. Insets are in screen pixels and are cut
 * from the input system's current safe area; the setter then turns the result into size and
 * position in canvas units. Because it does so when it is enabled, a test sets the screen size
 * first, then the safe area, and only then creates the rectangle.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/app/SafeAreaFromFullScreenSetter.h"
#include "support/GameFixture.h"

using drift::SafeAreaFromFullScreenSetter;
using Insets = SafeAreaFromFullScreenSetter::Insets;
using engine::Vector2;

namespace {

class SafeAreaTest : public GameFixture {
protected:
    // What start-up does with --safe-area.
    static void Simulate(const Insets& insets) {
        engine::Input::SetSafeArea(SafeAreaFromFullScreenSetter::Inset(engine::Input::safeArea(), insets));
    }
    // A scaled canvas (reference 1080x1920, match height) with a full-screen child carrying the setter.
    engine::RectTransform* MakeFullScreen(bool withSetter = true) {
        auto* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::CanvasScaler>();
        canvas->AddComponent<engine::Canvas>();
        auto* go = engine::GameObject::Create("SafeArea", canvas->transform());
        auto* rt = go->AddComponent<engine::RectTransform>();
        // With the anchors stretched over the parent, a size delta of zero means full size, so the
        // cases read directly as the space removed: minus the sum of the two opposite insets.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({0, 0});
        if (withSetter) setter = go->AddComponent<SafeAreaFromFullScreenSetter>();
        return rt;
    }
    SafeAreaFromFullScreenSetter* setter = nullptr;
};

TEST_F(SafeAreaTest, FitsTheRectangleToTheSafeAreaInCanvasUnits) {
    struct Case {
        const char* what;
        int w, h;
        engine::Rect platform; // empty: the whole screen
        Insets simulated;
        Vector2 sizeDelta, anchored;
    };
    // Insets run top, bottom, left, right. The anchored position is half the difference of
    // opposite insets: the platform rectangle leaves 60 at the bottom and 100 at the top, giving a
    // height delta of -160 and a shift of (60 - 100) / 2 = -20.
    const Case cases[] = {
        {"no notch leaves a full-screen rectangle alone", 1080, 1920, {}, {}, {0, 0}, {0, 0}},
        {"platform notch and home bar", 1080, 1920, {0, 60, 1080, 1760}, {}, {0, -160}, {0, -20}},
        {"simulated top notch", 1080, 1920, {}, {80, 0, 0, 0}, {0, -80}, {0, -40}},
        {"landscape cut-outs left and right", 1080, 1920, {}, {0, 0, 40, 20}, {-60, 0}, {10, 0}},
        // Half-size window: the canvas is scaled by 0.5, so 40 pixels are 80 units.
        {"scaled canvas", 540, 960, {}, {40, 20, 0, 0}, {0, -120}, {0, -20}},
    };
    for (const Case& c : cases) {
        ResetEngine();
        engine::Input::SetScreenSize(c.w, c.h);
        if (c.platform.width > 0) engine::Input::SetSafeArea(c.platform);
        Simulate(c.simulated);
        engine::RectTransform* rt = MakeFullScreen();
        EXPECT_EQ(rt->sizeDelta(), c.sizeDelta) << c.what;
        EXPECT_EQ(rt->anchoredPosition(), c.anchored) << c.what;
    }
}

TEST_F(SafeAreaTest, ComputedOncePerEnabling) {
    engine::Input::SetScreenSize(1080, 1920);
    engine::RectTransform* rt = MakeFullScreen();
    // The setter already ran when it was added, so this inset shows up only after the object is
    // switched off and on again.
    Simulate({100, 0, 0, 0});
    Frames(2);
    EXPECT_EQ(rt->sizeDelta(), (Vector2{0, 0})) << "later changes are not followed";
    rt->gameObject()->SetActive(false);
    rt->gameObject()->SetActive(true);
    EXPECT_EQ(rt->sizeDelta(), (Vector2{0, -100}));
}

TEST_F(SafeAreaTest, SimulatedInsetsNeverLeaveANegativeArea) {
    engine::Input::SetScreenSize(100, 200);
    // The bottom inset moves y to 150 and leaves 50 of the 200 pixels; taking another 150 off the
    // top would give -100, so the height stops at 0.
    Simulate({150, 150, 0, 0});
    engine::Rect s = SafeAreaFromFullScreenSetter::SafeArea();
    EXPECT_EQ(s.height, 0);
    EXPECT_EQ(s.y, 150);
}

TEST_F(SafeAreaTest, ParsesTheCommandLineInsets) {
    struct Case {
        const char* text;
        bool ok;
        Insets insets;
    };
    const Case cases[] = {
        {"80", true, {80, 0, 0, 0}},
        {"80,34", true, {80, 34, 0, 0}},
        {"0,0,44,44", true, {0, 0, 44, 44}},
        {"12.5", true, {12.5f, 0, 0, 0}},
        {"", false, {}},
        {"80,", false, {}},
        {"-5", false, {}},
        {"1,2,3", false, {}},
        {"top", false, {}},
        {"80px", false, {}},
    };
    for (const Case& c : cases) {
        // Starting from ones shows that values left out of the text are written as zero, not left
        // as they were.
        Insets got{1, 1, 1, 1};
        EXPECT_EQ(SafeAreaFromFullScreenSetter::ParseInsets(c.text, got), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(got, c.insets) << c.text;
        }
    }
}

} // namespace
