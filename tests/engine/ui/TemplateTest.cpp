// UI panels as ordinary JSON templates: fields by name and events bound to methods.
#include "UIFixture.h"

#include "OverlayScript.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

// Records what bound events deliver, so a test can check both that a handler ran and what it was
// given. Its four methods cover the argument forms used here: none, a number sent by the event
// itself, a fixed string, and a pointer to a component.
class PanelScript : public Component {
public:
    int yes = 0;
    // Starts outside the slider's range of 0 to 100, so a handler that never ran cannot pass for
    // one that did.
    float volume = -1;
    std::string said;
    Button* pressed = nullptr;
    void OnYes() { ++yes; }
    void SetVolume(float v) { volume = v; }
    void Say(const std::string& s) { said = s; }
    void Animate(Button* b) { pressed = b; }
};

class TemplateTest : public UITest {
protected:
    // The base set-up comes first, since it resets the world and registers the UI types. The
    // script then needs two registrations: its type name, so that JSON can create it, and each
    // method's name with its argument type, so that an event entry can find it.
    void SetUp() override {
        UITest::SetUp();
        ComponentRegistry::Get().Add<PanelScript>("PanelScript");
        auto& b = EventBindings::Get();
        b.Add<PanelScript>("PanelScript", "OnYes", &PanelScript::OnYes);
        b.Add<PanelScript, float>("PanelScript", "SetVolume", &PanelScript::SetVolume);
        b.Add<PanelScript, const std::string&>("PanelScript", "Say", &PanelScript::Say);
        b.Add<PanelScript, Button*>("PanelScript", "Animate", &PanelScript::Animate);
        OverlayScript::Register();
    }
    // Screen centre of a named object of the copy.
    static Vector2 CentreOf(GameObject* root, const char* path) {
        // The path must name an existing child that has a RectTransform; no step of this chain
        // checks for null.
        Rect r = root->transform()->Find(path)->gameObject()->GetComponent<RectTransform>()->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // The last argument is the file name that BadUiFieldsNameTheFileAndKey looks for in error
    // messages.
    std::shared_ptr<Template> Parse(const std::string& text) { return Template::Parse(text, "Test/Panel", "Panel.prefab.json"); }
};

// "@:PanelScript" refers to a component on the panel's root, "@Title" to a child object and
// "@Yes:Button" to a component on a child. The slider's entry has no "argument", so SetVolume
// receives the slider's new value. The reference resolution equals the fixture's 1080x1920 screen,
// so one layout unit is one pixel and the tap positions below can be worked out from these
// numbers.
const char* kPanel = R"({
  "name": "QuitPanel",
  "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Canvas", "sortingOrder": 3},
    {"type": "CanvasScaler", "referenceResolution": [1080, 1920]},
    {"type": "PanelScript"}
  ],
  "children": [
    {"name": "Yes", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
       "anchoredPosition": [0, 100], "sizeDelta": [400, 150]},
      {"type": "Image", "shape": "RoundedRectangle", "cornerRadius": 30, "color": "#33aa33"},
      {"type": "Button", "pressedScale": 0.95, "onClick": [
        {"target": "@:PanelScript", "method": "OnYes"},
        {"target": "@:PanelScript", "method": "Say", "argument": "bye"},
        {"target": "@:PanelScript", "method": "Animate", "argument": "@Yes:Button"},
        {"target": "@Title", "method": "SetActive", "argument": false}]}
    ], "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "Да", "alignment": "MiddleCenter", "fontSize": 60, "bold": true}]}
    ]},
    {"name": "Title", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -200]},
      {"type": "Text", "text": "Quit?"}]},
    {"name": "Volume", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [800, 60]},
      {"type": "Image"},
      {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 40, "direction": "LeftToRight",
       "onValueChanged": [{"target": "@:PanelScript", "method": "SetVolume"}]}
    ]}
  ]
})";

// One tap on Yes must run its four listeners, each with a different kind of target or argument.
// The slider then shows that an event's own value gets through, and a second copy shows that
// references are resolved per instance.
TEST_F(TemplateTest, PanelTemplateBuildsWidgetsAndBindsEvents) {
    auto tpl = Parse(kPanel);
    GameObject* panel = tpl->Instantiate();
    auto* script = panel->GetComponent<PanelScript>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(panel->GetComponent<Canvas>()->sortingOrder, 3);
    auto* label = panel->transform()->Find("Yes/Label")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    EXPECT_TRUE(label->bold());
    auto* slider = panel->transform()->Find("Volume")->gameObject()->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 40);
    Frames();

    Tap({540, 175}); // the Yes button: 400x150 standing 100 above the bottom edge
    EXPECT_EQ(script->yes, 1);
    EXPECT_EQ(script->said, "bye");
    // The pointer must be the button inside this copy, which shows that "@Yes:Button" was resolved
    // against the instantiated objects.
    EXPECT_EQ(script->pressed, panel->transform()->Find("Yes")->gameObject()->GetComponent<Button>());
    EXPECT_FALSE(panel->transform()->Find("Title")->gameObject()->activeSelf());

    // The slider is 800 wide and centred on x = 540, so it spans 140 to 940. A tap at 740 is (740
    // - 140) / 800 = 0.75 of the way, which is 75 on the 0 to 100 scale.
    Tap({540 + 200, 960}); // three quarters along the slider
    EXPECT_NEAR(script->volume, 75, 1e-3f);

    // A second copy binds to its own script.
    GameObject* copy = tpl->Instantiate();
    // Both panels fill the screen, so their Yes buttons coincide. Raising the order from 3 to 9
    // puts the copy on top to receive the tap, while the first script's count has to stay at 1.
    copy->GetComponent<Canvas>()->sortingOrder = 9;
    Frames();
    Tap({540, 175});
    EXPECT_EQ(copy->GetComponent<PanelScript>()->yes, 1);
    EXPECT_EQ(script->yes, 1);
}

// Runs on a half-size screen and takes every position from the laid-out rectangles, so the test
// holds no pixel numbers tied to the template's layout.
TEST_F(TemplateTest, OverlayTemplateDrivesEveryWidget) {
    Input::SetScreenSize(540, 960);
    GameObject* overlay = LoadOverlayTemplate()->Instantiate();
    auto* script = overlay->GetComponent<OverlayScript>();
    Frames();

    Tap(CentreOf(overlay, "ClickButton"));
    // The label is a child lying over the button, and a tap on it must still count as a click on
    // the button.
    Tap(CentreOf(overlay, "ClickButton/Label"));
    EXPECT_EQ(script->clicks, 2);
    EXPECT_EQ(overlay->transform()->Find("ClickButton/Label")->gameObject()->GetComponent<Text>()->text(), "Clicks: 2");

    Rect slider = overlay->transform()->Find("Slider")->gameObject()->GetComponent<RectTransform>()->screenRect();
    Vector2 sc = CentreOf(overlay, "Slider");
    // Dragging from the middle to nine tenths of the width should leave 0.9 in the script, with y
    // held constant so that only the horizontal movement matters.
    Drag(sc, {slider.x + slider.width * 0.9f, sc.y}, 4);
    EXPECT_NEAR(script->slider, 0.9f, 1e-3f);

    Tap(CentreOf(overlay, "Toggle"));
    EXPECT_EQ(script->toggles, 1);
    EXPECT_FALSE(script->toggleOn);

    auto* bar = overlay->transform()->Find("Bar")->gameObject()->GetComponent<Scrollbar>();
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
    EXPECT_LT(bar->size(), 1.f) << "eight cards are wider than the view";
    // Tapped before any scrolling, so the later check on lastCard has a known value to compare
    // with.
    Tap(CentreOf(overlay, "Scroll/Content/Card2"));
    EXPECT_EQ(script->lastCard, 2);
    // Without inertia the content cannot glide on after the release, so the bar's value depends on
    // the drag alone.
    overlay->transform()->Find("Scroll")->gameObject()->GetComponent<ScrollRect>()->inertia = false;
    Vector2 c = CentreOf(overlay, "Scroll");
    // Moves 300 pixels to the left in six steps of 50. The content follows the pointer, which
    // brings later cards into view and raises the bar's value from 0.
    Drag(c + Vector2{150, 0}, c - Vector2{150, 0}, 6);
    EXPECT_GT(bar->value(), 0.1f);
    EXPECT_EQ(script->lastCard, 2) << "dragging over the cards does not click them";
}

// Each case has one bad field and must be refused by Parse alone, as nothing is instantiated. That
// is also why the onClick cases can name PanelScript as a target without having that component.
TEST_F(TemplateTest, BadUiFieldsNameTheFileAndKey) {
    struct Case {
        const char* json;
        const char* expect;
    };
    // The expected texts are fragments: the key's path, with its index inside a list, and the
    // start of the reason. For enum fields only the first permitted name is matched, so adding
    // further names does not break the test.
    Case cases[] = {
        {R"({"components":[{"type":"Text","alignment":"Middle"}]})", "alignment: expected one of UpperLeft"},
        {R"({"components":[{"type":"Button","onClick":[{"target":"@:PanelScript","method":"Nope"}]}]})",
         "onClick[0].method: no bindable method \"Nope\""},
        {R"({"components":[{"type":"Button","onClick":[{"target":"@:PanelScript","method":"OnYes","argument":1}]}]})",
         "onClick[0].argument: this method takes no argument"},
        {R"({"components":[{"type":"Image","shape":"Hexagon"}]})", "shape: expected one of Rectangle"},
    };
    for (auto& c : cases) {
        try {
            Parse(c.json);
            // Reached only when Parse did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Panel.prefab.json"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace uitest
