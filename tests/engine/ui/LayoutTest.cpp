// Vertical and horizontal list layout, and content that grows with its rows.
#include "UIFixture.h"

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace uitest {
namespace {

// Checks the list layout groups and the content fitter by building small trees under a canvas,
// running Frames, and comparing the resulting rectangles with sums worked out by hand. Settings or
// rows changed in mid-test are followed by another Frames call before anything is read; keep that
// order when adding a check. Within measures a child from the list's upper-left corner, so the
// position checks don't depend on where the list sits on screen.
class LayoutTest : public UITest {
protected:
    // Screen rectangle relative to the list's upper-left corner, y downwards.
    struct Box {
        float left, top, width, height;
    };
    // Screen y grows upwards, so the top offset is the list's upper edge minus the child's: edges
    // at 1460 and 1430 give 30.
    Box Within(RectTransform* list, RectTransform* child) {
        Rect l = list->screenRect(), c = child->screenRect();
        return {c.x - l.x, (l.y + l.height) - (c.y + c.height), c.width, c.height};
    }
};

TEST_F(LayoutTest, VerticalGroupStacksRowsWithPaddingSpacingAndAlignment) {
    GameObject* canvas = MakeCanvas();
    auto* list = MakeRect("List", canvas, {0, 0}, {600, 1000});
    auto* group = Add<VerticalLayoutGroup>(list);
    // The order is left, right, top, bottom, which leaves 600 - 10 - 20 = 570 of inner width.
    group->SetPadding({10, 20, 30, 40});
    group->SetSpacing(5);
    RectTransform* rows[4];
    float heights[] = {100, 50, 80, 70};
    for (int i = 0; i < 4; ++i) rows[i] = MakeRect("Row" + std::to_string(i), list->gameObject(), {0, 0}, {200, heights[i]});
    rows[2]->gameObject()->SetActive(false); // inactive rows take no room
    Add<LayoutElement>(rows[3])->SetPreferredHeight(120); // not controlled: its own height counts
    Frames();

    struct Expect {
        int row;
        float top;
    };
    // Row 2 adds neither its 80 nor a gap, so row 3 starts at 190.
    for (Expect e : {Expect{0, 30}, Expect{1, 30 + 100 + 5}, Expect{3, 30 + 100 + 5 + 50 + 5}}) {
        Box b = Within(list, rows[e.row]);
        EXPECT_NEAR(b.left, 10, 0.01f) << e.row;
        EXPECT_NEAR(b.top, e.top, 0.01f) << e.row;
        EXPECT_NEAR(b.width, 200, 0.01f) << e.row;
        EXPECT_NEAR(b.height, heights[e.row], 0.01f) << e.row;
    }
    EXPECT_FLOAT_EQ(rows[0]->anchorMin().y, 1.f) << "rows hang from the list's top";

    // Centred rows, widths stretched to the padded width, heights from the layout elements.
    group->SetChildAlignment(TextAnchor::MiddleCenter);
    // From here the group sets heights: row 3's preferred 120 replaces its own 70, and row 0's
    // minimum of 90 replaces its 100.
    group->SetChildControlHeight(true);
    Add<LayoutElement>(rows[0])->SetMinHeight(90);
    Frames();
    // Heights now 90, 50, 120 plus 2 gaps = 270 of 930 inner: 330 spare, half above.
    EXPECT_NEAR(Within(list, rows[0]).top, 30 + 330 + 0, 0.01f);
    EXPECT_NEAR(Within(list, rows[0]).height, 90, 0.01f);
    EXPECT_NEAR(Within(list, rows[3]).height, 120, 0.01f);
    // The width is still the row's own 200, so centring leaves 185 on each side and the left edge
    // falls at 195.
    EXPECT_NEAR(Within(list, rows[1]).left, 10 + (570 - 200) / 2.f, 0.01f);

    group->SetChildControlWidth(true);
    group->SetChildForceExpandWidth(true);
    Frames();
    EXPECT_NEAR(Within(list, rows[1]).width, 570, 0.01f);
}

TEST_F(LayoutTest, FitterGrowsContentWithItsRows) {
    GameObject* canvas = MakeCanvas();
    auto* content = MakeRect("Content", canvas, {0, 0}, {500, 10}, {0.5f, 1});
    // With anchor and pivot both at the top, added height extends downwards and the upper edge
    // stays put.
    content->SetPivot({0.5f, 1});
    auto* group = Add<VerticalLayoutGroup>(content);
    group->SetSpacing(10);
    group->SetPadding({0, 0, 5, 5});
    auto* fitter = Add<ContentSizeFitter>(content);
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 5; ++i) MakeRect("Row" + std::to_string(i), content->gameObject(), {0, 0}, {500, 100});
    Frames();
    // Top and bottom padding both count: 500 + 40 + 10 = 550.
    EXPECT_NEAR(content->rect().height, 5 * 100 + 4 * 10 + 10, 0.01f);
    MakeRect("Row5", content->gameObject(), {0, 0}, {500, 100});
    Frames();
    EXPECT_NEAR(content->rect().height, 6 * 100 + 5 * 10 + 10, 0.01f);
}

TEST_F(LayoutTest, HorizontalGroupLaysCardsLeftToRight) {
    GameObject* canvas = MakeCanvas();
    // Narrower than one card, so the 655 expected below has to come from the fitter.
    auto* row = MakeRect("Cards", canvas, {0, 0}, {100, 300});
    auto* group = Add<HorizontalLayoutGroup>(row);
    group->SetSpacing(20);
    group->SetPadding({15, 0, 0, 0});
    group->SetChildAlignment(TextAnchor::MiddleLeft);
    auto* fitter = Add<ContentSizeFitter>(row);
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    RectTransform* cards[3];
    for (int i = 0; i < 3; ++i) cards[i] = MakeRect("Card" + std::to_string(i), row->gameObject(), {0, 0}, {200, 250});
    Frames();
    EXPECT_NEAR(row->rect().width, 15 + 3 * 200 + 2 * 20, 0.01f);
    for (int i = 0; i < 3; ++i) {
        Box b = Within(row, cards[i]);
        // Each step is a card plus a gap, giving 15, 235 and 455.
        EXPECT_NEAR(b.left, 15 + float(i) * 220, 0.01f) << i;
        EXPECT_NEAR(b.top, 25, 0.01f) << i;
    }
}

} // namespace
} // namespace uitest
