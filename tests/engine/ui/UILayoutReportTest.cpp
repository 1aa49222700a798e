// The layout report: what it lists of buttons (only those a press at their centre reaches) and
// texts (where their lines are drawn, cut by masks), in pixels from the top-left.
#include <nlohmann/json.hpp>

#include "UIFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayoutReport.h"

namespace uitest {
namespace {

using nlohmann::json;

class UILayoutReportTest : public UITest {
protected:
    RectTransform* MakeButton(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        auto* rt = MakeRect(name, parent, pos, size);
        Add<Image>(rt);
        Add<Button>(rt);
        return rt;
    }
    json Report() { return json::parse(UILayoutReport::Build(*ui)); }
    static const json* Find(const json& r, const std::string& path) {
        for (const json& e : r["elements"])
            if (e["path"] == path) return &e;
        return nullptr;
    }
};

TEST_F(UILayoutReportTest, ListsReachableButtonsAndDrawnTextsFromTheTopLeft) {
    Input::SetScreenSize(540, 960);
    Input::SetSafeArea({0, 40, 540, 880}); // 40 px cut at the bottom and the top
    GameObject* back = MakeCanvas(0, "Back");
    MakeButton("Open", back, {0, 600}, {200, 100});    // uncovered
    MakeButton("Hidden", back, {0, 0}, {200, 100});    // under the dialog
    GameObject* front = MakeCanvas(1, "Front");
    auto* dialog = MakeRect("Dialog", front, {0, 0}, {800, 400});
    Add<Image>(dialog);
    auto* label = MakeRect("Label", dialog->gameObject(), {0, 0}, {400, 100});
    auto* text = Add<Text>(label);
    text->SetText("HELLO");
    text->SetFontSize(60);
    text->alignment = TextAnchor::MiddleCenter;
    auto* list = MakeRect("List", dialog->gameObject(), {0, -150}, {800, 100});
    Add<RectMask2D>(list);
    auto* row = MakeRect("Row", list->gameObject(), {0, -60}, {800, 100}); // half below the mask
    Add<Text>(row)->SetText("row");
    Frames();

    json r = Report();
    EXPECT_EQ(r["window"], json::array({540, 960}));
    EXPECT_EQ(r["safeArea"], json::array({0.0, 40.0, 540.0, 880.0}));
    const json* open = Find(r, "Back/Open");
    ASSERT_TRUE(open) << r.dump(1);
    EXPECT_EQ((*open)["kind"], "button");
    // Canvas scale 0.5: 100 x 50 px, centred, 300 px above the centre.
    EXPECT_EQ((*open)["rect"], json::array({220.0, 155.0, 100.0, 50.0}));
    EXPECT_FALSE(Find(r, "Back/Hidden")) << "a press there reaches the dialog";
    const json* hello = Find(r, "Front/Dialog/Label");
    ASSERT_TRUE(hello);
    EXPECT_EQ((*hello)["kind"], "text");
    EXPECT_EQ((*hello)["text"], "HELLO");
    auto rect = (*hello)["rect"];
    EXPECT_LT(rect[2].get<double>(), 200.0) << "the lines, not the whole 200 px box";
    EXPECT_NEAR(rect[0].get<double>() + rect[2].get<double>() / 2, 270.0, 1.0) << "centred";
    const json* rowText = Find(r, "Front/Dialog/List/Row");
    ASSERT_TRUE(rowText);
    EXPECT_LE((*rowText)["rect"][1].get<double>() + (*rowText)["rect"][3].get<double>(), 580.0 + 0.1)
        << "cut at the mask's lower edge (the list ends 75 px below the centre)";
}

} // namespace
} // namespace uitest
