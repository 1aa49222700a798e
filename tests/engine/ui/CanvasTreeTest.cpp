// A canvas is laid out and read again only when something it depends on changed: after every kind
// of change the picture and the hit tests must be exactly what laying out the whole tree from
// scratch gives.
#include "UIFixture.h"

#include <cstring>
#include <functional>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace uitest {
namespace {

// SetUp builds a tree in which one change spreads to other elements, through a layout group, a
// fitter, anchors, a mask and a second canvas on top. Tests change something, step frames and take
// a Snapshot of what the UI then reports; TakeFromScratch forces a full layout for comparison, so
// a difference means that some change was not followed up.
class CanvasTreeTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // SetUp runs again for each case on the same fixture object; without this, rows[0] would
        // still point into the previous tree.
        rows.clear();
        canvas = MakeCanvas(0, "Main");
        list = MakeRect("List", canvas, {-200, 600}, {500, 10}, {0.5f, 0.5f});
        // With the pivot on the top edge the list keeps its top in place and grows downwards as
        // its rows get taller.
        list->SetPivot({0.5f, 1});
        group = Add<VerticalLayoutGroup>(list);
        group->SetSpacing(10);
        group->SetChildControlHeight(true);
        group->SetChildControlWidth(true);
        // The fitter replaces the height of 10 with what the group asks for, which comes from the
        // rows. A longer text in the first row therefore moves the rows below it and resizes the
        // list.
        Add<ContentSizeFitter>(list)->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        for (int i = 0; i < 3; ++i) {
            RectTransform* row = MakeRect("Row" + std::to_string(i), list->gameObject(), {0, 0}, {500, 100});
            Add<Image>(row)->color = Color{0.2f * float(i), 0.5f, 0.5f, 1};
            rows.push_back(row);
        }
        label = Add<Text>(rows[0]);
        label->raycastTarget = true;
        label->SetText("Short");
        rowElement = Add<LayoutElement>(rows[1]);
        rowElement->SetMinHeight(120);

        panel = MakeRect("Panel", canvas, {-290, 660}, {400, 400}, {1, 0}); // follows the screen's right edge
        fade = Add<CanvasGroup>(panel);
        Add<RectMask2D>(panel);
        Add<Image>(panel)->color = Color{0.1f, 0.1f, 0.8f, 1};
        // Inside reaches 100 + 150 = 250 from the panel's centre, while the panel ends at 200, so
        // the mask cuts 50 off at the right and at the top.
        inside = MakeRect("Inside", panel->gameObject(), {100, 100}, {300, 300});
        Add<Image>(inside)->color = Color{0.9f, 0.9f, 0.1f, 1};

        GameObject* top = MakeCanvas(5, "Top");
        // On a 1080x1920 screen the badge's centre is at (540 + 250, 960 - 300) = (790, 660), the
        // same point as the panel's, (1080 - 290, 660). The two canvases overlap there, so their
        // order shows in the hits.
        badge = MakeRect("Badge", top, {250, -300}, {120, 120});
        Add<Image>(badge);
        Frames(3);
    }

    // Names and values are kept instead of pointers, so a snapshot taken before a change can still
    // be compared after the change has destroyed objects.
    struct Snapshot {
        std::vector<std::pair<std::string, Rect>> rects;
        std::vector<UIVertex> vertices;
        std::vector<std::string> hits;
    };
    Snapshot Take() {
        Snapshot s;
        for (Canvas* c : Canvas::RootCanvasesInOrder())
            for (RectTransform* rt : c->gameObject()->GetComponentsInChildren<RectTransform>())
                s.rects.emplace_back(rt->name(), rt->screenRect());
        s.vertices = ui->BuildMesh().vertices;
        // The 40 pixel grid is finer than the 120 pixel badge, so at least three columns and three
        // rows of points fall on it.
        for (float y = 0; y <= 1920; y += 40)
            for (float x = 0; x <= 1080; x += 40) {
                GameObject* hit = ui->Raycast({x, y});
                s.hits.push_back(hit ? hit->name() : "");
            }
        return s;
    }
    // What a layout of every canvas from scratch gives now.
    Snapshot TakeFromScratch() {
        // Both flags are set on every root canvas, so the layout below cannot keep results from
        // earlier frames.
        for (Canvas* c : Canvas::RootCanvasesInOrder())
            c->MarkDirty(Canvas::kLayoutDirty | Canvas::kTreeDirty);
        ui->UpdateLayout();
        return Take();
    }
    // Rectangles are compared without a tolerance, because both layouts should do the same
    // arithmetic. The sizes are checked first, since the loop indexes both lists by the length of
    // the first.
    static bool Same(const Snapshot& a, const Snapshot& b) {
        if (a.rects.size() != b.rects.size() || a.hits != b.hits || a.vertices.size() != b.vertices.size()) return false;
        for (size_t i = 0; i < a.rects.size(); ++i) {
            const Rect &p = a.rects[i].second, &q = b.rects[i].second;
            if (a.rects[i].first != b.rects[i].first || p.x != q.x || p.y != q.y || p.width != q.width ||
                p.height != q.height)
                return false;
        }
        // The vertices are compared byte by byte; the empty case is answered first, as data() may
        // then be null.
        return a.vertices.empty() ||
               std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(UIVertex)) == 0;
    }

    // The holder is set only by the case that removes a canvas above another. SetUp does not reset
    // it, so no other case may use it.
    GameObject *canvas = nullptr, *holder = nullptr;
    RectTransform *list = nullptr, *panel = nullptr, *inside = nullptr, *badge = nullptr;
    std::vector<RectTransform*> rows;
    VerticalLayoutGroup* group = nullptr;
    Text* label = nullptr;
    LayoutElement* rowElement = nullptr;
    CanvasGroup* fade = nullptr;
};

TEST_F(CanvasTreeTest, EveryChangeShowsAsAFullLayoutWouldShowIt) {
    struct Case {
        const char* what;
        std::function<void()> change;
        // Preparation that runs before the first snapshot, so that its own effects are not
        // mistaken for those of the change.
        std::function<void()> before = [] {};
    };
    // The lambdas reach the fixture's fields when they are called, not when this list is built, so
    // they see the objects made by the latest SetUp.
    const std::vector<Case> cases = {
        {"rect size", [&] { list->SetSizeDelta({700, 10}); }},
        {"anchors", [&] { panel->SetAnchors({0, 0}, {0.5f, 0.5f}); }},
        {"pivot", [&] { panel->SetPivot({0, 0}); }},
        {"anchored position", [&] { inside->SetAnchoredPosition({-50, 20}); }},
        {"moved through its transform", [&] { panel->transform()->setLocalPosition({10, 10, 0}); }},
        {"scaled while pressed", [&] { panel->transform()->setLocalScale({0.9f, 0.9f, 1}); }},
        {"measured text grows", [&] { label->SetText("A much longer label that wraps over lines"); }},
        {"measured font size", [&] { label->SetFontSize(90); }},
        {"layout element", [&] { rowElement->SetMinHeight(300); }},
        {"group spacing", [&] { group->SetSpacing(40); }},
        {"group alignment", [&] { group->SetChildAlignment(TextAnchor::UpperRight), group->SetChildControlWidth(false); }},
        {"row hidden", [&] { rows[1]->gameObject()->SetActive(false); }},
        {"rows reordered", [&] { rows[2]->transform()->SetSiblingIndex(0); }},
        {"row moved into the panel", [&] { rows[2]->transform()->SetParent(panel->transform(), false); }},
        {"row added", [&] { Add<Image>(MakeRect("Row3", list->gameObject(), {0, 0}, {500, 60})); }},
        {"image disabled", [&] { rows[0]->gameObject()->GetComponent<Image>()->setEnabled(false); }},
        {"layout element added", [&] { Add<LayoutElement>(rows[2])->SetIgnoreLayout(true); }},
        {"layout element removed", [&] { World::Get().Destroy(rowElement); },
         [&] { rowElement->SetIgnoreLayout(true), Frames(3); }},
        {"row destroyed", [&] { World::Get().Destroy(rows[0]->gameObject()); }},
        {"panel faded", [&] { fade->alpha = 0.5f; }},
        {"panel stops blocking", [&] { fade->blocksRaycasts = false; }},
        {"canvases swap order", [&] { canvas->GetComponent<Canvas>()->sortingOrder = 10; }},
        {"canvas turned off", [&] { canvas->GetComponent<Canvas>()->setEnabled(false); }},
        {"canvas above removed", [&] { World::Get().Destroy(holder->GetComponent<Canvas>()); },
         [&] {
             // A root canvas, laid out, then part of the tree of a canvas above it for a while.
             holder = GameObject::Create("Holder");
             holder->AddComponent<RectTransform>()->SetSizeDelta({300, 300});
             GameObject* inner = MakeCanvas(3, "Inner");
             inner->transform()->SetParent(holder->transform(), false);
             // Anchored to the lower left corner, so its place follows the inner canvas's own
             // rectangle.
             Add<Image>(MakeRect("Corner", inner, {60, 60}, {100, 100}, {0, 0}));
             Frames(3);
             // From here the inner canvas is no longer a root. Removing this one makes it a root
             // again, and it must then be laid out anew instead of showing what it held earlier.
             holder->AddComponent<Canvas>()->sortingOrder = 3;
             Frames(3);
         }},
        {"screen resized", [&] { Input::SetScreenSize(720, 1600); }},
        {"canvas scaler changed", [&] { canvas->GetComponent<CanvasScaler>()->referenceResolution = {720, 1280}; }},
    };
    for (const Case& c : cases) {
        // The test framework has already run SetUp once, so each case first takes the old tree
        // down; the framework's own TearDown then ends the last case.
        TearDown();
        SetUp();
        c.before();
        Snapshot before = Take();
        c.change();
        Frames(3);
        // This has to be read before TakeFromScratch, whose full layout would hide anything the
        // frames had failed to update.
        Snapshot seen = Take();
        EXPECT_FALSE(Same(before, seen)) << c.what << ": the change shows nowhere, so the case proves nothing";
        EXPECT_TRUE(Same(seen, TakeFromScratch())) << c.what;
    }
}

TEST_F(CanvasTreeTest, ACanvasIsARootOneWhileNoCanvasIsAboveIt) {
    GameObject* holder = GameObject::Create("Holder");
    holder->AddComponent<RectTransform>();
    GameObject* inner = MakeCanvas(3, "Inner");
    auto* innerCanvas = inner->GetComponent<Canvas>();
    inner->transform()->SetParent(holder->transform(), false);
    EXPECT_TRUE(innerCanvas->isRootCanvas());
    Canvas* above = holder->AddComponent<Canvas>();
    EXPECT_FALSE(innerCanvas->isRootCanvas()) << "a canvas added above";
    World::Get().Destroy(above);
    // No frame has run since Destroy, so a canvas marked for removal must already stop counting as
    // one above.
    EXPECT_TRUE(innerCanvas->isRootCanvas()) << "the canvas above is on its way out";
    Frames();
    // The list has no canvas of its own; the one above it is on its parent, so the search must go
    // past the direct parent.
    inner->transform()->SetParent(list->transform(), false);
    EXPECT_FALSE(innerCanvas->isRootCanvas()) << "moved into another canvas";
    inner->transform()->SetParent(nullptr, false);
    EXPECT_TRUE(innerCanvas->isRootCanvas()) << "moved out again";
}

TEST_F(CanvasTreeTest, TextNoLayoutMeasuresChangesOnlyItsOwnDrawing) {
    // The caption hangs directly on the canvas, with no group or fitter to measure its text. Going
    // from one digit to four changes the letters drawn, but the width must stay at 400.
    RectTransform* caption = MakeRect("Caption", canvas, {0, -700}, {400, 80});
    Text* text = Add<Text>(caption);
    text->SetText("0");
    Frames();
    Rect was = caption->screenRect();
    for (int score = 1; score <= 3; ++score) {
        text->SetText(std::to_string(score * 1000));
        Frames();
        EXPECT_EQ(caption->screenRect().width, was.width);
        EXPECT_TRUE(Same(Take(), TakeFromScratch())) << score;
    }
}

TEST_F(CanvasTreeTest, HoverIsAnsweredWithoutAPressToo) {
    Input::PointerMove({540 + 250, 960 - 300});
    Frames();
    EXPECT_TRUE(UISystem::IsPointerOverUI()) << "the badge is there";
    Input::PointerMove({5, 5});
    Frames();
    EXPECT_FALSE(UISystem::IsPointerOverUI());
    Press({540 + 250, 960 - 300});
    EXPECT_TRUE(UISystem::IsPointerOverUI());
    // At (790, 660) the badge covers Inside, which covers the panel. The first two are switched
    // off, while the panel stays active and only stops taking hits. No pointer event follows, so
    // the answer has to change with the tree alone.
    badge->gameObject()->SetActive(false);
    inside->gameObject()->SetActive(false);
    fade->blocksRaycasts = false;
    Frames();
    EXPECT_FALSE(UISystem::IsPointerOverUI()) << "nothing left to hit there";
}

} // namespace
} // namespace uitest
