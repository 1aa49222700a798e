/*
 * Declares a check box row that reads its state through one callback and reports changes through
 * another, both supplied by SetupScript.
 */
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
class Toggle;
} // namespace engine

namespace drift {

// A list row with a check box.
class ToggleGUIItem : public engine::Component {
public:
    engine::Ref<engine::Text> toggleNameText;
    engine::Ref<engine::Toggle> toggle;
    // Receives the new state only; for a bool the previous one is its opposite.
    std::function<void(bool)> onValueChanged;
    // Asked again at each RefreshValues, so the row can follow a value changed elsewhere.
    std::function<bool()> getInitialValue;

    void SetupScript(const std::string& toggleName, std::function<bool()> getInitial, std::function<void(bool)> onChanged);
    void RefreshValues();
    void OnToggleValueChanged(bool value);
    void OnDestroy() override;

    static void Register();
};

} // namespace drift
