/*
 * Builds a list of setting rows by copying template objects under itemsParent. Show pauses the
 * game, clears the old rows and calls the virtual SetupItems, from which a derived panel calls the
 * Add...Item methods; these get a copy from AddRow and then fill in its caption and callbacks.
 * OnDisable removes the rows and lifts the pause. Rows that hold a value are also kept in typed
 * lists, which DestroyRows empties along with the objects.
 */
#include "game/ui/SettingsListBasePanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/design_data/GDManager.h"
#include "game/ui/ButtonsSliderGUIItem.h"
#include "game/ui/SliderGUIItem.h"
#include "engine/content/ObjectCopy.h"
#include "game/ui/ToggleGUIItem.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(SettingsListBasePanel, BaseGUIPanel, m_gdManager)

std::string SettingsListBasePanel::SeparatorText(const std::string& separatorHeader) {
    // The tail is one dash longer than the head.
    return "---------" + separatorHeader + "----------";
}

void SettingsListBasePanel::Show() {
    BaseGUIPanel::Show();
    itemsCount = 0;
    // Injection has to come before the pause, which needs m_gdManager.
    DI::DependencyInjector::MakeDependenciesInjected(this);
    if (m_gdManager) m_gdManager->SetPause(true);
    // Cleared here as well as in OnDisable, so calling Show on a panel that is still open does not
    // list every row twice.
    DestroyRows();
    SetupItems();
    // Each opening starts at the first row.
    if (engine::GameObject* parent = itemsParent.get()) {
        // Leftover scroll speed would carry the list away from the position set next.
        if (auto* scroll = parent->GetComponentInParent<engine::ScrollRect>()) scroll->StopMovement();
        if (auto* rt = parent->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({0, 0});
    }
    // The templates serve only as sources for copies. Hiding them after SetupItems leaves the
    // built rows visible, because each copy has its own active state.
    for (auto* row : {buttonItem.get(), sliderItem.get(), toggleItem.get(), buttonsSliderItem.get(), separatorItem.get()})
        if (row) row->SetActive(false);
}

// Removes every child of itemsParent, not just the copies made by AddRow, so the row templates
// have to live elsewhere in the hierarchy.
void SettingsListBasePanel::DestroyRows() {
    toggleItems.clear();
    sliderItems.clear();
    buttonsSliderItems.clear();
    engine::GameObject* parent = itemsParent.get();
    if (!parent) return;
    std::vector<engine::GameObject*> rows;
    // The children are gathered first, so that nothing done to a row can shift the indices while
    // they are being walked.
    for (int i = 0; i < parent->transform()->childCount(); ++i) rows.push_back(parent->transform()->GetChild(i)->gameObject());
    for (engine::GameObject* row : rows) {
        // Out of the layout at once; the objects go at the end of the frame.
        row->SetActive(false);
        engine::Destroy(row);
    }
}

engine::GameObject* SettingsListBasePanel::AddRow(engine::GameObject* rowTemplate, const char* what) {
    // Counted before the checks, so a row that could not be made still adds to itemsCount.
    ++itemsCount;
    if (!rowTemplate || !itemsParent) {
        engine::Log::Error(std::string("SettingsListBasePanel: no ") + what + " row template or list");
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(*rowTemplate, itemsParent->transform());
    // From the second opening on the templates are already hidden, so the copy is switched on
    // explicitly.
    if (copy) copy->SetActive(true);
    return copy;
}

void SettingsListBasePanel::AddButtonItem(const std::string& buttonName, std::function<void()> callback) {
    engine::GameObject* row = AddRow(buttonItem.get(), "button");
    if (!row) return;
    if (auto* button = row->GetComponentInChildren<engine::Button>(true)) {
        // Drops handlers the copy may have brought along from the template, leaving only the one
        // added next.
        button->onClick.Clear();
        button->onClick.Subscribe([callback = std::move(callback)] {
            // An empty std::function would throw when called; here such a button simply does
            // nothing.
            if (callback) callback();
        });
    }
    if (auto* text = row->GetComponentInChildren<engine::Text>(true)) text->SetText(buttonName);
}

void SettingsListBasePanel::AddSliderItem(const std::string& sliderName, std::function<float()> getInitialValue,
                                          std::function<void(float, float)> onValueChanged, float minValue,
                                          float maxValue) {
    engine::GameObject* row = AddRow(sliderItem.get(), "slider");
    auto* item = row ? row->GetComponent<SliderGUIItem>() : nullptr;
    // Null when AddRow failed or when the template carries no SliderGUIItem; either way
    // sliderItems gets no entry.
    if (!item) return;
    item->SetupScript(sliderName, std::move(getInitialValue), std::move(onValueChanged), minValue, maxValue);
    sliderItems.push_back(item);
}

void SettingsListBasePanel::AddButtonsSliderItem(const std::string& sliderName, std::function<float()> getInitialValue,
                                                 std::function<void(float, float)> onValueChanged, float minValue,
                                                 float maxValue, float smallStep, float bigStep) {
    engine::GameObject* row = AddRow(buttonsSliderItem.get(), "stepped value");
    auto* item = row ? row->GetComponent<ButtonsSliderGUIItem>() : nullptr;
    if (!item) return;
    // The range and both step sizes are passed on as given; nothing here checks that a step fits
    // between minValue and maxValue.
    item->SetupScript(sliderName, std::move(getInitialValue), std::move(onValueChanged), minValue, maxValue, smallStep,
                      bigStep);
    buttonsSliderItems.push_back(item);
}

void SettingsListBasePanel::AddToggleItem(const std::string& toggleName, std::function<bool()> getInitialValue,
                                          std::function<void(bool)> onValueChanged) {
    engine::GameObject* row = AddRow(toggleItem.get(), "toggle");
    auto* item = row ? row->GetComponent<ToggleGUIItem>() : nullptr;
    if (!item) return;
    item->SetupScript(toggleName, std::move(getInitialValue), std::move(onValueChanged));
    toggleItems.push_back(item);
}

void SettingsListBasePanel::AddSeparatorItem(const std::string& separatorHeader) {
    engine::GameObject* row = AddRow(separatorItem.get(), "separator");
    if (!row) return;
    if (auto* text = row->GetComponentInChildren<engine::Text>(true)) text->SetText(SeparatorText(separatorHeader));
}

void SettingsListBasePanel::OnCloseButtonClick() { Hide(); }

void SettingsListBasePanel::OnDisable() {
    // Cleanup sits here rather than in OnCloseButtonClick, so it also happens when the panel is
    // disabled by some other route.
    DestroyRows();
    if (m_gdManager) m_gdManager->SetPause(false);
    BaseGUIPanel::OnDisable();
}

void SettingsListBasePanel::Register() {
    // Only the object references are registered. The item count and the typed lists are runtime
    // state that is rebuilt at each Show.
    engine::ComponentRegistry::Get()
        .Add<SettingsListBasePanel>("SettingsListBasePanel")
        .Inherit("BaseGUIPanel")
        .Field("buttonItem", &SettingsListBasePanel::buttonItem)
        .Field("sliderItem", &SettingsListBasePanel::sliderItem)
        .Field("toggleItem", &SettingsListBasePanel::toggleItem)
        .Field("buttonsSliderItem", &SettingsListBasePanel::buttonsSliderItem)
        .Field("separatorItem", &SettingsListBasePanel::separatorItem)
        .Field("itemsParent", &SettingsListBasePanel::itemsParent);
    engine::EventBindings::Get().Add<SettingsListBasePanel>("SettingsListBasePanel", "OnCloseButtonClick",
                                                             &SettingsListBasePanel::OnCloseButtonClick);
}

} // namespace drift
