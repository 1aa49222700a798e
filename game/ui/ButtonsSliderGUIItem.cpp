/*
 * Runs a list row that edits one float through four step buttons. SetupScript wires the row to a
 * getter and a change callback; each click then goes through AddValue, which steps from
 * lastSavedValue, clamps, shows the result and reports it. lastSavedValue is the row's own copy,
 * so a change made elsewhere shows up only after RefreshValues.
 */
#include "game/ui/ButtonsSliderGUIItem.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/NamedChild.h"
#include "game/util/Format.h"

namespace drift {

void ButtonsSliderGUIItem::SetupScript(const std::string& sliderName, std::function<float()> getInitial,
                                       std::function<void(float, float)> onChanged, float min, float max,
                                       float smallStep, float bigStep) {
    FillFromChild<engine::Text>(this, sliderNameText, "Name");
    FillFromChild<engine::Text>(this, sliderValuesText, "Value");
    FillFromChild<engine::Button>(this, buttonMinusBig, "MinusBig");
    FillFromChild<engine::Button>(this, buttonMinusSmall, "MinusSmall");
    FillFromChild<engine::Button>(this, buttonPlusSmall, "PlusSmall");
    FillFromChild<engine::Button>(this, buttonPlusBig, "PlusBig");
    if (auto* t = sliderNameText.get()) t->SetText(sliderName);
    getInitialValue = std::move(getInitial);
    if (getInitialValue) {
        minValue = min;
        maxValue = max;
        // The starting value is shown as the getter gives it, unclamped. With a range of 0 to 1
        // and a getter returning 1.5, the row shows 1.5 until the first step clamps it.
        lastSavedValue = getInitialValue();
        ShowValue(lastSavedValue);
    } else {
        engine::Log::Error("Cant get initial value!");
    }
    onValueChanged = std::move(onChanged);
    // The click handlers hold a Ref rather than a bare this, and look the row up at click time, so
    // a click that outlives the row does nothing.
    engine::Ref<ButtonsSliderGUIItem> self = this;
    auto bind = [&self](engine::Button* button, float step) {
        if (!button) return;
        // Drop earlier handlers first: a row set up twice would otherwise step twice per click.
        button->onClick.Clear();
        button->onClick.Subscribe([self, step] {
            if (ButtonsSliderGUIItem* row = self.get()) row->AddValue(step);
        });
    };
    bind(buttonMinusSmall.get(), -smallStep);
    bind(buttonMinusBig.get(), -bigStep);
    bind(buttonPlusSmall.get(), smallStep);
    bind(buttonPlusBig.get(), bigStep);
}

void ButtonsSliderGUIItem::RefreshValues() {
    if (!getInitialValue) return;
    lastSavedValue = getInitialValue();
    ShowValue(lastSavedValue);
}

void ButtonsSliderGUIItem::AddValue(float step) {
    // Near a limit the step is cut short: 0.95 + 0.1 with maxValue 1 gives 1, and further plus
    // clicks stay there.
    float value = engine::Mathf::Clamp(lastSavedValue + step, minValue, maxValue);
    lastSavedValue = value;
    if (!onValueChanged) {
        engine::Log::Error("onValueChanged == null!");
        return;
    }
    ShowValue(value);
    // Both arguments carry the same new, already clamped value; the old one is not passed.
    onValueChanged(value, value);
}

void ButtonsSliderGUIItem::ShowValue(float value) {
    if (auto* t = sliderValuesText.get()) t->SetText(Format("{0:f3}", value));
}

void ButtonsSliderGUIItem::Register() {
    engine::ComponentRegistry::Get()
        .Add<ButtonsSliderGUIItem>("ButtonsSliderGUIItem")
        .Field("sliderNameText", &ButtonsSliderGUIItem::sliderNameText)
        .Field("sliderValuesText", &ButtonsSliderGUIItem::sliderValuesText)
        .Field("buttonMinusBig", &ButtonsSliderGUIItem::buttonMinusBig)
        .Field("buttonMinusSmall", &ButtonsSliderGUIItem::buttonMinusSmall)
        .Field("buttonPlusBig", &ButtonsSliderGUIItem::buttonPlusBig)
        .Field("buttonPlusSmall", &ButtonsSliderGUIItem::buttonPlusSmall);
}

} // namespace drift
