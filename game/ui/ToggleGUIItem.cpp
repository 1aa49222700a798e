/*
 * Runs a settings row with a check box. SetupScript finds the widgets, sets the box from
 * getInitial and then subscribes, so a click travels through OnToggleValueChanged to the owner's
 * callback. RefreshValues goes the other way, reading the owner's value into the box. The row
 * keeps no copy of the state itself.
 */
#include "game/ui/ToggleGUIItem.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "game/ui/NamedChild.h"

namespace drift {

namespace {
using ToggleHandler = engine::Delegate<void(bool)>;
}

void ToggleGUIItem::SetupScript(const std::string& toggleName, std::function<bool()> getInitial,
                                std::function<void(bool)> onChanged) {
    FillFromChild<engine::Text>(this, toggleNameText, "Name");
    FillFromChild<engine::Toggle>(this, toggle, "Toggle");
    // Looks up the check mark only when the toggle has no graphic assigned.
    if (toggle && !toggle->graphic) toggle->graphic = NamedChild<engine::Image>(this, "Toggle/Check");
    if (auto* t = toggleNameText.get()) t->SetText(toggleName);
    getInitialValue = std::move(getInitial);
    if (getInitialValue) {
        // Set without notifying, so showing the stored state is not reported back as a user's
        // change.
        if (auto* t = toggle.get()) t->SetIsOnWithoutNotify(getInitialValue());
    } else {
        engine::Log::Error("Cant get initial value!");
    }
    // In place before the subscription, so the first event already finds its callback.
    onValueChanged = std::move(onChanged);
    if (auto* t = toggle.get()) t->onValueChanged.Subscribe(ToggleHandler::Bind<&ToggleGUIItem::OnToggleValueChanged>(this));
}

void ToggleGUIItem::RefreshValues() {
    // The getter is asked only when there is both a getter and a toggle to show the answer.
    if (getInitialValue)
        if (auto* t = toggle.get()) t->SetIsOnWithoutNotify(getInitialValue());
}

void ToggleGUIItem::OnToggleValueChanged(bool value) {
    if (!onValueChanged) {
        engine::Log::Error("onValueChanged == null!");
        return;
    }
    onValueChanged(value);
}

void ToggleGUIItem::OnDestroy() {
    // The delegate must name the same method and object as in SetupScript to be found and removed.
    if (auto* t = toggle.get()) t->onValueChanged.Remove(ToggleHandler::Bind<&ToggleGUIItem::OnToggleValueChanged>(this));
}

void ToggleGUIItem::Register() {
    engine::ComponentRegistry::Get()
        .Add<ToggleGUIItem>("ToggleGUIItem")
        .Field("toggleNameText", &ToggleGUIItem::toggleNameText)
        .Field("toggle", &ToggleGUIItem::toggle);
}

} // namespace drift
