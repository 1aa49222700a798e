#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/framework/DependencyInjector.h"
#include "game/ui/BaseGUIPanel.h"

namespace engine {
class GameObject;
} // namespace engine

namespace drift {

class ButtonsSliderGUIItem;
class GDManager;
class SliderGUIItem;
class ToggleGUIItem;

// A panel that lists live values as rows copied from its row templates (button, slider, toggle,
// stepped value, separator). The rows are rebuilt from the current values each time it is shown;
// the game is paused exactly while it is open.
class SettingsListBasePanel : public BaseGUIPanel {
public:
    engine::Ref<engine::GameObject> buttonItem;
    engine::Ref<engine::GameObject> sliderItem;
    engine::Ref<engine::GameObject> toggleItem;
    engine::Ref<engine::GameObject> buttonsSliderItem;
    engine::Ref<engine::GameObject> separatorItem;
    engine::Ref<engine::GameObject> itemsParent;
    int itemsCount = 0;
    std::vector<engine::Ref<ToggleGUIItem>> toggleItems;
    std::vector<engine::Ref<SliderGUIItem>> sliderItems;
    std::vector<engine::Ref<ButtonsSliderGUIItem>> buttonsSliderItems;
    DI::Dependency<GDManager> m_gdManager;

    void Show() override;
    // Adds the rows; each concrete panel supplies its own.
    virtual void SetupItems() {}

    void AddButtonItem(const std::string& buttonName, std::function<void()> callback);
    void AddSliderItem(const std::string& sliderName, std::function<float()> getInitialValue,
                       std::function<void(float, float)> onValueChanged, float minValue, float maxValue);
    void AddButtonsSliderItem(const std::string& sliderName, std::function<float()> getInitialValue,
                              std::function<void(float, float)> onValueChanged, float minValue, float maxValue,
                              float smallStep, float bigStep);
    void AddToggleItem(const std::string& toggleName, std::function<bool()> getInitialValue,
                       std::function<void(bool)> onValueChanged);
    void AddSeparatorItem(const std::string& separatorHeader);
    void OnCloseButtonClick();

    void OnDisable() override;

    static std::string SeparatorText(const std::string& separatorHeader);

    static void Register();

    DI_DECLARE_DEPENDENCIES();

private:
    // A shown copy of the row template under itemsParent, or null (logged).
    engine::GameObject* AddRow(engine::GameObject* rowTemplate, const char* what);
    void DestroyRows();
};

} // namespace drift
