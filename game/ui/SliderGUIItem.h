#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Slider;
class Text;
} // namespace engine

namespace drift {

// A list row with a slider: "min | value | max" beside the name; each change reports the new value
// and the one before it.
class SliderGUIItem : public engine::Component {
public:
    engine::Ref<engine::Text> sliderNameText;
    engine::Ref<engine::Text> sliderValuesText;
    engine::Ref<engine::Slider> slider;
    float lastSavedValue = 0;
    std::function<void(float, float)> onValueChanged; // (new value, previous value)
    std::function<float()> getInitialValue;

    void SetupScript(const std::string& sliderName, std::function<float()> getInitial,
                     std::function<void(float, float)> onChanged, float minValue, float maxValue);
    void RefreshValues();
    void OnSliderValueChanged(float value);
    void OnDestroy() override;

    static void Register();

private:
    void ShowValue(float value);
};

} // namespace drift
