/*
 * Checks a component that copies width, height or both from one rectangle to another each frame,
 * adding a margin. The main test builds the pair from a template, so the references between them
 * are resolved from text, and then changes flags, margins and the source size between frames.
 */
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUIComponents.h"
#include "game/app/GameComponents.h"
#include "game/app/SizeSetter.h"
#include "support/GameFixture.h"

using drift::SizeSetter;
using engine::Vector2;

namespace {

class SizeSetterTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Types have to be registered before the template is parsed, since it names its components
        // by string.
        engine::RegisterUIComponents();
        drift::RegisterGameComponents();
    }
};

// A text frame that follows its label: the label's size is copied with a margin.
const char* kFrame = R"({
  "name": "Frame",
  "components": [
    {"type": "RectTransform", "sizeDelta": [10, 20]},
    {"type": "SizeSetter", "source": "@Label:RectTransform", "target": "@:RectTransform",
     "setHeight": true, "additionalHeight": 30, "additionalWidth": 99}
  ],
  "children": [{"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [300, 50]}]}]
})";

TEST_F(SizeSetterTest, CopiesTheChosenDimensionsWithTheirMarginEveryFrame) {
    auto tmpl = engine::Template::Parse(kFrame, "Test/Frame", "Frame.prefab.json");
    engine::GameObject* go = tmpl->Instantiate();
    auto* frame = go->GetComponent<engine::RectTransform>();
    auto* label = go->transform()->Find("Label")->gameObject()->GetComponent<engine::RectTransform>();
    auto* setter = go->GetComponent<SizeSetter>();

    Frames(1);
    // 50 + 30 = 80 for the height. The width margin of 99 has no effect while setWidth is off.
    EXPECT_EQ(frame->sizeDelta(), (Vector2{10, 80})) << "height only, width kept";
    Frames(1);
    // The size is worked out from the label, not from the frame's own last value, which would have
    // given 110.
    EXPECT_EQ(frame->sizeDelta(), (Vector2{10, 80})) << "rewritten with the same value, not growing";

    label->SetSizeDelta({200, 70});
    setter->setWidth = true;
    Frames(1);
    // With both flags on: 200 + 99 = 299 and 70 + 30 = 100.
    EXPECT_EQ(frame->sizeDelta(), (Vector2{299, 100}));

    // Equal sizes (without the margin) leave the target alone.
    setter->additionalHeight = 0;
    setter->additionalWidth = 0;
    frame->SetSizeDelta({200, 70});
    label->SetSizeDelta({200, 70});
    Frames(1);
    EXPECT_EQ(frame->sizeDelta(), (Vector2{200, 70}));

    setter->setWidth = setter->setHeight = false;
    label->SetSizeDelta({1, 1});
    Frames(1);
    EXPECT_EQ(frame->sizeDelta(), (Vector2{200, 70}));
}

TEST_F(SizeSetterTest, AMissingRectangleDoesNothing) {
    auto* go = engine::GameObject::Create("Lonely");
    auto* setter = go->AddComponent<SizeSetter>();
    // Both flags are on, so it is the unset source and target that leave nothing to do.
    setter->setWidth = setter->setHeight = true;
    Frames(2); // no crash, nothing to do
    SUCCEED();
}

} // namespace
