/*
 * Runs a settings row built around a slider. SetupScript finds the row's widgets, loads the
 * starting value through getInitial and only then listens to the slider. From there a slider
 * change goes through OnSliderValueChanged to the text and on to the owner's callback, while
 * RefreshValues reads the owner's value again without calling back. lastSavedValue ties the two
 * paths together: it holds the value that the next change reports as the previous one.
 */
#include "game/ui/SliderGUIItem.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/NamedChild.h"
#include "game/util/Format.h"

namespace drift {

namespace {
using SliderHandler = engine::Delegate<void(float)>;
}

void SliderGUIItem::SetupScript(const std::string& sliderName, std::function<float()> getInitial,
                                std::function<void(float, float)> onChanged, float minValue, float maxValue) {
    FillFromChild<engine::Text>(this, sliderNameText, "Name");
    FillFromChild<engine::Text>(this, sliderValuesText, "Values");
    FillFromChild<engine::Slider>(this, slider, "Slider");
    // A handle that is already assigned is kept; the child lookup only fills an empty one.
    if (slider && !slider->handleRect) slider->handleRect = NamedChild<engine::RectTransform>(this, "Slider/Handle");
    if (auto* t = sliderNameText.get()) t->SetText(sliderName);
    getInitialValue = std::move(getInitial);
    engine::Slider* s = slider.get();
    if (getInitialValue) {
        if (s) {
            // The limits go in before the value, and ShowValue prints them from the slider.
            // Without a getter neither limits nor value are touched, though the callback is still
            // connected below.
            s->minValue = minValue;
            s->maxValue = maxValue;
        }
        lastSavedValue = getInitialValue();
        if (s) s->SetValueWithoutNotify(lastSavedValue);
        ShowValue(lastSavedValue);
    } else {
        engine::Log::Error("Cant get initial value!");
    }
    onValueChanged = std::move(onChanged);
    // Listening starts after the initial value is on the slider, so setting up reports nothing.
    if (s) s->onValueChanged.Subscribe(SliderHandler::Bind<&SliderGUIItem::OnSliderValueChanged>(this));
}

void SliderGUIItem::RefreshValues() {
    if (!getInitialValue) return;
    // Moves the "previous value" too: after a refresh to 0.5, a drag to 0.6 reports (0.6, 0.5).
    lastSavedValue = getInitialValue();
    if (auto* s = slider.get()) s->SetValueWithoutNotify(lastSavedValue);
    ShowValue(lastSavedValue);
}

void SliderGUIItem::OnSliderValueChanged(float value) {
    if (!onValueChanged) {
        engine::Log::Error("onValueChanged == null!");
        return;
    }
    ShowValue(value);
    // The callback must run before lastSavedValue is overwritten, or both arguments would be the
    // same.
    onValueChanged(value, lastSavedValue);
    lastSavedValue = value;
}

void SliderGUIItem::ShowValue(float value) {
    engine::Slider* s = slider.get();
    if (auto* t = sliderValuesText.get())
        t->SetText(Format("{0} | {1:f3} | {2}", s ? s->minValue : 0.f, value, s ? s->maxValue : 0.f));
}

void SliderGUIItem::OnDestroy() {
    // Bind builds a new delegate from the same method and object, which is what matches the one
    // subscribed in SetupScript.
    if (auto* s = slider.get()) s->onValueChanged.Remove(SliderHandler::Bind<&SliderGUIItem::OnSliderValueChanged>(this));
}

void SliderGUIItem::Register() {
    engine::ComponentRegistry::Get()
        .Add<SliderGUIItem>("SliderGUIItem")
        .Field("sliderNameText", &SliderGUIItem::sliderNameText)
        .Field("sliderValuesText", &SliderGUIItem::sliderValuesText)
        .Field("slider", &SliderGUIItem::slider);
}

} // namespace drift
