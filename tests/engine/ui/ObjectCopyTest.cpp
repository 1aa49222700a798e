// Copying a live object: its tree, its components' current field values, references into the copy,
// and its template's event bindings bound inside the copy.
#include "UIFixture.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectCopy.h"
#include "engine/content/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"

namespace uitest {
namespace {

// Checks that copying a live object with Instantiate gives a separate tree: field values come from
// the source as it stands, references to objects inside it move to the copy, and references
// outside it stay. SetUp registers two script types and builds a List holding one Row from kList,
// and each test then copies that Row. Every row counts its own picks while the one ListScript is
// shared by them all, which lets the tests tell inside targets from outside ones.
class RowScript : public Component {
public:
    int count = 0;
    // Not registered as a field in SetUp. The tests copy before any click, so source and copies
    // all start at 0.
    int picks = 0;
    Ref<GameObject> icon;               // inside the row
    Ref<GameObject> list;               // outside it
    std::vector<Ref<GameObject>> parts; // inside and outside
    void Pick() { ++picks; }
};

class ListScript : public Component {
public:
    int notes = 0;
    void Note() { ++notes; }
};

// Made in code only: no registered type.
class Unregistered : public Component {};

// "@" stands for the List root, "@Row/Icon" for a path below it, and a ":" suffix picks a
// component there. Copying just the Row therefore puts the Icon inside the copied tree and leaves
// "@" outside it.
const char* kList = R"({
  "name": "List",
  "components": [{"type": "RectTransform"}, {"type": "ListScript"}],
  "children": [
    {"name": "Row", "layer": 5, "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -40], "sizeDelta": [300, 80]},
      {"type": "RowScript", "count": 2, "icon": "@Row/Icon", "list": "@", "parts": ["@Row/Icon", "@"]},
      {"type": "Button", "onClick": [
        {"target": "@Row:RowScript", "method": "Pick"},
        {"target": "@:ListScript", "method": "Note"},
        {"target": "@Row/Icon", "method": "SetActive", "argument": false}]}
    ], "children": [
      {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "*"}]}
    ]}
  ]
})";

class ObjectCopyTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // Registration comes before the template is instantiated, since kList names these types,
        // fields and methods as strings.
        ComponentRegistry::Get()
            .Add<RowScript>("RowScript")
            .Field("count", &RowScript::count)
            .Field("icon", &RowScript::icon)
            .Field("list", &RowScript::list)
            .Field("parts", &RowScript::parts);
        ComponentRegistry::Get().Add<ListScript>("ListScript");
        EventBindings::Get().Add<RowScript>("RowScript", "Pick", &RowScript::Pick);
        EventBindings::Get().Add<ListScript>("ListScript", "Note", &ListScript::Note);
        list = Template::Parse(kList, "Test/List", "List.prefab.json")->Instantiate();
        row = list->transform()->Find("Row")->gameObject();
    }
    // The path must exist, because the result of Find is used unchecked. Inactive children count
    // too: the first test looks up the Icon after hiding it.
    static GameObject* Child(GameObject* go, const char* path) { return go->transform()->Find(path)->gameObject(); }

    GameObject* list = nullptr;
    GameObject* row = nullptr;
};

TEST_F(ObjectCopyTest, CopiesTheTreeWithItsLiveFieldsAndPointsReferencesIntoTheCopy) {
    // Live changes after instantiation are what a copy takes, not the template's values.
    row->GetComponent<RowScript>()->count = 7;
    Child(row, "Icon")->GetComponent<Text>()->SetText("changed");
    Child(row, "Icon")->SetActive(false);
    row->GetComponent<RectTransform>()->SetAnchoredPosition({10, -90});

    GameObject* copy = Instantiate(*row, list->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Row(Clone)");
    EXPECT_EQ(copy->transform()->parent(), list->transform());
    EXPECT_EQ(copy->layer(), 5);
    GameObject* icon = Child(copy, "Icon");
    EXPECT_NE(icon, Child(row, "Icon"));
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_EQ(icon->GetComponent<Text>()->text(), "changed");
    EXPECT_EQ(copy->GetComponent<RectTransform>()->anchoredPosition(), (Vector2{10, -90}));
    EXPECT_EQ(copy->GetComponent<RectTransform>()->sizeDelta(), (Vector2{300, 80}));

    auto* script = copy->GetComponent<RowScript>();
    ASSERT_NE(script, nullptr);
    EXPECT_NE(script, row->GetComponent<RowScript>());
    EXPECT_EQ(script->count, 7);
    // A Ref taken over unchanged would still point at the source row's Icon.
    EXPECT_EQ(script->icon.get(), icon) << "into the copy";
    EXPECT_EQ(script->list.get(), list) << "outside stays";
    // Asserted rather than expected, because the next lines index both elements.
    ASSERT_EQ(script->parts.size(), 2u);
    EXPECT_EQ(script->parts[0].get(), icon);
    EXPECT_EQ(script->parts[1].get(), list);
}

TEST_F(ObjectCopyTest, TheTemplatesEventBindingsBindInsideTheCopyAndToTheSameTargetsOutside) {
    GameObject* copy = Instantiate(*row);
    // Both copies are made before any click. A click hides the Icon and a copy takes over that
    // state, so copying later would let the hidden-icon check pass by itself.
    GameObject* again = Instantiate(*copy); // a copy of a copy binds inside itself too
    auto* listScript = list->GetComponent<ListScript>();
    struct Case {
        GameObject* clicked;
        int expectedNotes;
    } cases[] = {{copy, 1}, {again, 2}, {row, 3}};
    // The shared note count runs on through 1, 2 and 3, while picks is 1 for each clicked row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked->name());
        c.clicked->GetComponent<Button>()->onClick.Raise();
        EXPECT_EQ(c.clicked->GetComponent<RowScript>()->picks, 1);
        EXPECT_FALSE(Child(c.clicked, "Icon")->activeSelf());
        EXPECT_EQ(listScript->notes, c.expectedNotes);
    }
    // The source row is clicked last, so if that click also picked a copy, only this second pass
    // would show it.
    for (GameObject* go : {row, copy, again}) EXPECT_EQ(go->GetComponent<RowScript>()->picks, 1) << go->name();
}

TEST_F(ObjectCopyTest, ComponentsOfUnregisteredTypesAreLeftOutAndSaidSo) {
    row->AddComponent<Unregistered>();
    // Created before the copy, so that it can catch what Instantiate logs.
    LogCapture log;
    GameObject* copy = Instantiate(*row);
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    EXPECT_NE(copy->GetComponent<RowScript>(), nullptr);
    EXPECT_TRUE(log.Contains("not a registered component type")) << "logged";
}

} // namespace
} // namespace uitest
