#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace drift {

// A list row with a value and four step buttons (-big, -small, +small, +big), kept inside
// [minValue, maxValue].
class ButtonsSliderGUIItem : public engine::Component {
public:
    engine::Ref<engine::Text> sliderNameText;
    engine::Ref<engine::Text> sliderValuesText;
    engine::Ref<engine::Button> buttonMinusBig;
    engine::Ref<engine::Button> buttonMinusSmall;
    engine::Ref<engine::Button> buttonPlusBig;
    engine::Ref<engine::Button> buttonPlusSmall;
    float lastSavedValue = 0;
    std::function<void(float, float)> onValueChanged;
    std::function<float()> getInitialValue;
    float minValue = 0;
    float maxValue = 0;

    void SetupScript(const std::string& sliderName, std::function<float()> getInitial,
                     std::function<void(float, float)> onChanged, float min, float max, float smallStep,
                     float bigStep);
    void RefreshValues();
    void AddValue(float step);

    static void Register();

private:
    void ShowValue(float value);
};

} // namespace drift
