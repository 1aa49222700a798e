/*
 * Checks the list that fills a container with copies of a template row, along with the tap catcher
 * and the flying gems, on a small panel loaded from a temporary content folder. The panel goes
 * through the normal template loading, so the row type must be registered and the file written
 * before it is instantiated. The list hides its template and puts the copies under the container,
 * and Rows() reads them back as text. Removed rows vanish from that text at once, but the child
 * count is checked only after a frame.
 */
#include "GUIFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "game/ui/BaseGUIPanel.h"
#include "game/ui/GUIList.h"
#include "game/ui/GUITapCatcher.h"
#include "game/ui/ListableGUIItem.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// A row that shows its number as text, so the tests can read order and content from the hierarchy.
class IntRow : public drift::ListableGUIItem<int> {
public:
    void SetupItem(const int& value) override {
        // The base class keeps the value that dataItem() later returns; without this call only the
        // text would be set.
        drift::ListableGUIItem<int>::SetupItem(value);
        if (auto* t = gameObject()->GetComponent<engine::Text>()) t->SetText("row " + std::to_string(value));
    }
};

// A panel with a list container anchored at the top-left, a row template, a gem icon and a tap area.
const char* kPanel = R"({
  "name": "ListPanel", "layer": "UI",
  "components": [ {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                  {"type": "BaseGUIPanel"} ],
  "children": [
    {"name": "Content", "components": [ {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
                                          "anchoredPosition": [0, -250], "sizeDelta": [600, 800]},
                                         {"type": "VerticalLayoutGroup", "spacing": 10} ]},
    {"name": "Row", "components": [ {"type": "RectTransform", "sizeDelta": [600, 80]}, {"type": "Text", "text": "template"},
                                     {"type": "IntRow"} ]},
    {"name": "Gem", "components": [ {"type": "RectTransform", "sizeDelta": [64, 64]}, {"type": "Image", "shape": "Gem"} ]},
    {"name": "TapArea", "components": [ {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                          "anchoredPosition": [0, 0], "sizeDelta": [300, 300]},
                                         {"type": "Image", "raycastTarget": true},
                                         {"type": "GUITapCatcher", "buttonClickEvent": [ {"target": "@Gem", "method": "SetActive", "argument": false} ]} ]}
  ]
})";

// Writes the template to disk, loads it under a main screen root and keeps pointers to the
// container and the row template. The pointers are valid only until the world is torn down.
class GUIListTest : public GUIFixture {
protected:
    void SetUp() override {
        GUIFixture::SetUp();
        // The template names this type as a string, which must be known before Instantiate builds
        // the row.
        engine::ComponentRegistry::Get().Add<IntRow>("IntRow");
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        assets = fs::temp_directory_path() / ("drift-guilist-" + std::to_string(::getpid()));
        fs::create_directories(assets / "Test");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(assets / "Test" / "ListPanel.prefab.json") << kPanel;
        // The base set-up points at the real content, so the root is switched only after it has
        // run; clearing the cache keeps earlier loads from answering for the new folder.
        engine::Resources::SetRoot(assets);
        engine::Resources::ClearCache();
        canvas = MakeScreenRoot();
        panel = engine::Resources::LoadTemplate("Test/ListPanel")->Instantiate(canvas->transform());
        content = panel->transform()->Find("Content")->gameObject();
        row = panel->transform()->Find("Row")->gameObject();
    }
    void TearDown() override {
        // The world goes first, while the folder its panel came from still exists; later tests
        // then get the real content root and an empty cache.
        GUIFixture::TearDown();
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        engine::Resources::ClearCache();
        fs::remove_all(assets);
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        // Inactive children are skipped, so a row that is switched off does not count as shown.
        for (engine::Transform* c : content->transform()->children())
            if (c->gameObject()->activeSelf()) out.push_back(c->gameObject()->GetComponent<engine::Text>()->text());
        return out;
    }
    fs::path assets;
    drift::BaseCanvas* canvas = nullptr;
    engine::GameObject *panel = nullptr, *content = nullptr, *row = nullptr;
};

TEST_F(GUIListTest, BuildsOneRowPerElementInOrderAndRebuildsOnUpdate) {
    drift::GUIList<int> list;
    std::vector<int> data{3, 1, 2};
    list.Initialize(row, content, &data);
    EXPECT_FALSE(row->activeSelf()); // the template is hidden
    EXPECT_EQ(Rows(), (std::vector<std::string>{"row 3", "row 1", "row 2"}));
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[1]->dataItem(), 1);
    EXPECT_EQ(list.items[0]->gameObject()->name(), "Row(Clone)");

    // An update replaces the rows, while AddItem below appends to them.
    list.UpdateItems({7});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"row 7"}));
    list.AddItem(8);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"row 7", "row 8"}));
    Frames(1);
    // The three rows of the first build are gone from the container, not just hidden.
    EXPECT_EQ(content->transform()->childCount(), 2);
}

TEST_F(GUIListTest, UpdatingWithAnEmptyListRemovesAllRows) {
    drift::GUIList<int> list;
    std::vector<int> data{1, 2, 3};
    list.Initialize(row, content, &data);
    // An empty list is a valid update and not a request to keep the old rows.
    list.UpdateItems({});
    EXPECT_TRUE(list.items.empty());
    EXPECT_TRUE(Rows().empty());
    Frames(1);
    EXPECT_EQ(content->transform()->childCount(), 0);
    list.ClearAllItems(); // nothing left: nothing happens
    EXPECT_TRUE(list.items.empty());
}

TEST_F(GUIListTest, ScrollsBackToTheStartOnlyWhenTheContainerIsAnchoredTopLeft) {
    auto* rt = content->GetComponent<engine::RectTransform>();
    drift::GUIList<int> list;
    // No data is allowed: the list builds no rows but still scrolls. The container starts at -250
    // with its anchors at the top-left, so it moves to 0.
    list.Initialize(row, content, nullptr, true);
    EXPECT_EQ(rt->anchoredPosition(), engine::Vector2(0, 0));

    // Anchored at the top centre, the same request must leave the container where it is. The
    // position is set again because the first part moved it.
    rt->SetAnchors({0.5f, 1});
    rt->SetAnchoredPosition({0, -250});
    list.UpdateItems({1}, true);
    EXPECT_EQ(rt->anchoredPosition(), engine::Vector2(0, -250));
}

TEST_F(GUIListTest, TapCatcherRaisesItsEventOnPressDown) {
    int taps = 0;
    auto* catcher = panel->transform()->Find("TapArea")->gameObject()->GetComponent<drift::GUITapCatcher>();
    // Joins the binding that came from the template, so a single press has to run both.
    catcher->buttonClickEvent.Add(engine::Action([&] { ++taps; }));
    Frames(1);
    // Well inside the 300 by 300 area in the bottom-left corner.
    engine::Input::PointerDown({100, 100});
    Frames(1);
    EXPECT_EQ(taps, 1); // before the release
    EXPECT_FALSE(panel->transform()->Find("Gem")->gameObject()->activeSelf()); // the template's binding
    engine::Input::PointerUp({100, 100});
    Frames(2);
    EXPECT_EQ(taps, 1);
}

TEST_F(GUIListTest, GemsFlyFromStartToEndAndAreHiddenOnArrival) {
    auto* owner = panel->GetComponent<drift::BaseGUIPanel>();
    engine::GameObject* gem = panel->transform()->Find("Gem")->gameObject();
    engine::Vector3 start{200, 300, 0}, end{900, 1700, 0};
    owner->PlayGemsAnimation(start, end, gem, 4);
    // Searches by the clone's name, which leaves out the original gem, and looks afresh on each
    // call because copies appear over several frames.
    auto copies = [&] {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* c : panel->transform()->children())
            if (c->gameObject()->name() == "Gem(Clone)") out.push_back(c->gameObject());
        return out;
    };
    Frames(3);
    ASSERT_FALSE(copies().empty());
    // Fifteen frames in all, while four copies at one every third frame need about twelve. The
    // count must then stop at four.
    Frames(12); // one copy every third frame
    EXPECT_EQ(copies().size(), 4u);
    // Long enough for the last copy to finish its flight as well.
    Frames(240);
    for (engine::GameObject* c : copies()) {
        EXPECT_FALSE(c->activeSelf());
        EXPECT_LT((c->transform()->position() - end).magnitude(), 1.f);
        // The copies shrink on the way and end below half size, within one unit of the target.
        EXPECT_LT(c->transform()->localScale().x, 0.5f);
    }
}

} // namespace
