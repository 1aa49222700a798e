// UI panels as ordinary JSON templates: fields by name and events bound to methods.
#include "UIFixture.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

class PanelScript : public Component {
public:
    int yes = 0;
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
    void SetUp() override {
        UITest::SetUp();
        ComponentRegistry::Get().Add<PanelScript>("PanelScript");
        auto& b = EventBindings::Get();
        b.Add<PanelScript>("PanelScript", "OnYes", &PanelScript::OnYes);
        b.Add<PanelScript, float>("PanelScript", "SetVolume", &PanelScript::SetVolume);
        b.Add<PanelScript, const std::string&>("PanelScript", "Say", &PanelScript::Say);
        b.Add<PanelScript, Button*>("PanelScript", "Animate", &PanelScript::Animate);
    }
    std::shared_ptr<Template> Parse(const std::string& text) { return Template::Parse(text, "Test/Panel", "Panel.prefab.json"); }
};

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

TEST_F(TemplateTest, PanelTemplateBuildsWidgetsAndBindsEvents) {
    auto tpl = Parse(kPanel);
    GameObject* panel = tpl->Instantiate();
    auto* script = panel->GetComponent<PanelScript>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(panel->GetComponent<Canvas>()->sortingOrder, 3);
    auto* label = panel->transform()->Find("Yes/Label")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    EXPECT_TRUE(label->bold);
    auto* slider = panel->transform()->Find("Volume")->gameObject()->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 40);
    Frames();

    Tap({540, 175}); // the Yes button: 400x150 standing 100 above the bottom edge
    EXPECT_EQ(script->yes, 1);
    EXPECT_EQ(script->said, "bye");
    EXPECT_EQ(script->pressed, panel->transform()->Find("Yes")->gameObject()->GetComponent<Button>());
    EXPECT_FALSE(panel->transform()->Find("Title")->gameObject()->activeSelf());

    Tap({540 + 200, 960}); // three quarters along the slider
    EXPECT_NEAR(script->volume, 75, 1e-3f);

    // A second copy binds to its own script.
    GameObject* copy = tpl->Instantiate();
    copy->GetComponent<Canvas>()->sortingOrder = 9;
    Frames();
    Tap({540, 175});
    EXPECT_EQ(copy->GetComponent<PanelScript>()->yes, 1);
    EXPECT_EQ(script->yes, 1);
}

TEST_F(TemplateTest, BadUiFieldsNameTheFileAndKey) {
    struct Case {
        const char* json;
        const char* expect;
    };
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
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Panel.prefab.json"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace uitest
