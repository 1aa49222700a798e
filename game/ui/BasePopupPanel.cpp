/*
 * Reuses one dialog object for many questions. Each preset picks texts, buttons and a back key
 * action and ends in Present, which overwrites the previous use and shows the dialog. Texts travel
 * either as localisation keys or as finished strings; those with numbers or names filled in are
 * formatted first and passed finished. Buttons are copies of the two templates, and their click
 * handlers hide the dialog before calling back. The back key follows the same order, using the
 * callback stored by the latest use.
 */
#include "game/ui/BasePopupPanel.h"

#include "engine/content/ObjectCopy.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/design_data/GDManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/TextLocalization.h"
#include "game/util/ExtensionsCommon.h"
#include "game/util/Format.h"
#include "game/util/UtilsCommon.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(BasePopupPanel, BaseGUIPanel, m_guiManager, m_gdManager)

engine::GameObject* BasePopupPanel::AddButton(engine::GameObject* baseButtonGO, const std::string& name, Callback callback) {
    engine::GameObject* parent = buttonsParent.get();
    if (!baseButtonGO) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*baseButtonGO, parent ? parent->transform() : nullptr);
    // The label lies somewhere below the copied root; a template without one still yields a
    // working button.
    if (auto* label = copy->GetComponentInChildren<TextLocalization>(true)) label->SetKey(name);
    if (auto* button = copy->GetComponentInChildren<engine::Button>(true)) {
        engine::Log::Info(button->gameObject()->name());
        // The handler keeps a reference rather than a raw pointer and checks it at the click, so
        // the callback still runs if the popup has gone.
        engine::Ref<BasePopupPanel> self(this);
        button->onClick.Add(engine::Action([self, callback = std::move(callback)] {
            // Hiding comes first so that the callback may open this same dialog with another
            // question; in the reverse order the new question would be closed at once.
            if (BasePopupPanel* popup = self.get()) popup->Hide();
            UtilsCommon::SafeCall(callback);
        }));
    }
    // The templates are switched off after each use, so a copy may start inactive and has to be
    // switched on here.
    copy->SetActive(true);
    copy->transform()->setLocalScale(engine::Vector3::one());
    return copy;
}

void BasePopupPanel::HideButtonsPrefabsGO() {
    if (auto* go = yellowButtonGO.get()) go->SetActive(false);
    if (auto* go = greenButtonGO.get()) go->SetActive(false);
}

void BasePopupPanel::OnGlobalBackButtonClick() {
    // Hides before calling back for the same reason as the buttons: the callback may present a new
    // question.
    Hide();
    UtilsCommon::SafeCall(onGlobalEcapeButtonClickCallback);
}

// Injects dependencies and activates the object itself instead of going through Show, so it does
// not raise onShowPanel. Old buttons are cleared before new ones are added, since clearing
// afterwards would remove those too.
void BasePopupPanel::Present(const Content& header, const Content& message, const std::vector<ButtonEntry>& buttons,
                             bool backKey, Callback backKeyCallback) {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    auto fill = [](TextLocalization* target, const Content& content) {
        if (!target) return;
        if (content.isKey) target->SetKey(content.text);
        else target->SetText(content.text);
    };
    fill(headerTextLocale.get(), header);
    fill(messageTextLocale.get(), message);
    if (engine::GameObject* parent = buttonsParent.get()) {
        // Out of the row at once; destroyed at the end of the frame.
        for (engine::Transform* c : parent->transform()->children()) c->gameObject()->SetActive(false);
        UtilsCommon::DestroyChilds(parent);
    }
    for (const ButtonEntry& b : buttons) AddButton(b.baseButtonGO, b.name, b.callback);
    HideButtonsPrefabsGO();
    // Last among its siblings, the dialog is drawn over the other panels under the same parent.
    transform()->SetAsLastSibling();
    gameObject()->SetActive(true);
    canReceiveGlobalBackButtonClick = backKey;
    // Replaced on every use, even by an empty callback, so the back key cannot trigger the action
    // of an earlier question.
    onGlobalEcapeButtonClickCallback = std::move(backKeyCallback);
}

void BasePopupPanel::ShowMessage(const std::string& headerKey, const std::string& messageKey, Callback okCallback) {
    // The callback is given to both the button and the back key, so leaving with either counts as
    // OK.
    Present({headerKey, true}, {messageKey, true}, {{greenButtonGO.get(), "common_ok", okCallback}}, true, okCallback);
}

void BasePopupPanel::ShowMessage(const std::string& headerKey, const std::string& messageKey,
                                 const std::string& button1NameKey, Callback button1Callback,
                                 const std::string& button2NameKey, Callback button2Callback) {
    std::vector<ButtonEntry> buttons{{greenButtonGO.get(), button1NameKey, std::move(button1Callback)}};
    // An empty second key means a dialog with one button, and button2Callback is then dropped.
    if (!button2NameKey.empty()) buttons.push_back({greenButtonGO.get(), button2NameKey, std::move(button2Callback)});
    // The back key works but has no callback here: it closes the dialog without choosing either
    // button.
    Present({headerKey, true}, {messageKey, true}, buttons, true, {});
}

void BasePopupPanel::ShowMessageLocalized(const std::string& headerText, const std::string& messageText,
                                          Callback okCallback) {
    Present({headerText, false}, {messageText, false}, {{greenButtonGO.get(), "common_ok", okCallback}}, true,
            okCallback);
}

void BasePopupPanel::ShowBuyConfirmation(const std::string& itemName, int itemCost, Callback cancelCallback,
                                         Callback okCallback) {
    // The pattern receives the item name as {0} and the cost as {1}. The result is no longer a
    // key, so Present is told to show it as it stands, while the header is still looked up.
    std::string message = ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("dialogs_wanna_buy"), itemName, itemCost);
    Present({"dialogs_buy_item", true}, {message, false},
            {{yellowButtonGO.get(), "common_cancel", cancelCallback}, {greenButtonGO.get(), "common_buy", okCallback}},
            true, cancelCallback);
    if (auto* header = headerTextLocale.get()) header->uppercase = true;
}

void BasePopupPanel::ShowUnlockConfirmation(const std::string& itemName, int unlockCost, Callback cancelCallback,
                                            Callback okCallback) {
    std::string message =
        ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("dialogs_wanna_unlock_param"), itemName, unlockCost);
    // The back key shares the cancel callback, so only the green button can lead to the unlock.
    Present({"dialogs_unlock_item", true}, {message, false},
            {{yellowButtonGO.get(), "common_cancel", cancelCallback}, {greenButtonGO.get(), "dialogs_unlock", okCallback}},
            true, cancelCallback);
}

void BasePopupPanel::ShowNotEnoughMoneyWarning(int moneyCount, bool needSoftCurrency, Callback cancelCallback,
                                               Callback freeMoneyCallback, Callback okCallback) {
    const char* currency = needSoftCurrency ? "coins" : "gems";
    // Upper-casing comes after the currency is filled in, so the inserted word is capitalised with
    // the rest.
    std::string header = ExtensionsCommon::ToUpperLocalized(
        ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("dialogs_need_more_param"), currency));
    std::string message = Format(LocalizationManager::GetLocale("dialogs_you_need_msg_param"), moneyCount, currency);
    std::vector<ButtonEntry> buttons{{yellowButtonGO.get(), "common_cancel", cancelCallback}};
    // The free offer needs both soft currency and a ready advertisement. A shortage of coins can
    // thus show three buttons, cancel, free and buy, while a shortage of gems shows two and never
    // asks about advertisements.
    if (needSoftCurrency && UtilsCommon::IsAdvertismentReady())
        buttons.push_back({greenButtonGO.get(), "dialog_not_enougth_money_get_free_money", std::move(freeMoneyCallback)});
    buttons.push_back({greenButtonGO.get(), "common_buy", std::move(okCallback)});
    Present({header, false}, {message, false}, buttons, true, cancelCallback);
}

void BasePopupPanel::ShowCloseApplicationConfirmation() {
    engine::Ref<BasePopupPanel> self(this);
    ShowMessage("dialogs_exit", "dialogs_wanna_quit", "dialogs_exit",
                [self] {
                    // By the time this runs the button handler has hidden the dialog, but the
                    // object still exists, so its manager can be reached. Nothing happens if
                    // either is gone.
                    if (BasePopupPanel* p = self.get(); p && p->m_gdManager) p->m_gdManager->CloseApplication();
                },
                "dialogs_keep_playing", {});
    // Has to come after ShowMessage, which goes through Present and would overwrite it with an
    // empty callback. Back therefore means staying in the game, as the second button does.
    onGlobalEcapeButtonClickCallback = [self] {
        if (BasePopupPanel* p = self.get()) p->Hide();
    };
}

void BasePopupPanel::ShowNoVideoAdsMessage(Callback okCallback) {
    Present({"dialogs_no_video_ads_header", true}, {"dialogs_no_video_ads_body", true},
            {{greenButtonGO.get(), "common_ok", okCallback}}, true, okCallback);
}

void BasePopupPanel::ShowSaveOnCloudConfirmation(Callback cancelCallback, Callback okCallback) {
    // Save comes first in the row here, as buttons are added in list order; the back key still
    // means cancel.
    Present({"dialogs_progress_sync_header", true}, {"dialogs_wanna_save_id_to_cloud_android", true},
            {{greenButtonGO.get(), "common_save", okCallback}, {yellowButtonGO.get(), "common_cancel", cancelCallback}},
            true, cancelCallback);
}

void BasePopupPanel::SelectLocalOrCloudProfile(Callback onLocalProfileSelected, Callback onCloudProfileSelected) {
    // The back key is switched off because neither profile is a harmless default: the player has
    // to press one of the buttons. ProcessGlobalBackButtonClick then returns false and the dialog
    // stays.
    Present({"dialogs_account_alert", true}, {"dialogs_wanns_load_progress_from_cloud", true},
            {{greenButtonGO.get(), "dialogs_cloud_profile", std::move(onCloudProfileSelected)},
             {yellowButtonGO.get(), "dialogs_local_profile", std::move(onLocalProfileSelected)}},
            false, {});
}

void BasePopupPanel::ShowSyncIsNotAvailableMessage(Callback okCallback) {
    ShowMessage("dialogs_sync_is_not_available", "dialogs_sync_is_not_available_body_android", std::move(okCallback));
}

void BasePopupPanel::ShowCloseTutorialConfirmation(Callback okCallback, Callback cancellCallback) {
    // The colours are swapped compared with the purchase dialogs: yellow carries out the skip and
    // green cancels it. The back key cancels, so it cannot skip the tutorial by accident.
    Present({"common_tutorial", true}, {"dialogs_wanna_skip_tutorial", true},
            {{yellowButtonGO.get(), "common_skip", okCallback}, {greenButtonGO.get(), "common_cancel", cancellCallback}},
            true, cancellCallback);
}

void BasePopupPanel::ShowNotEnoughCupsWarning(int delta) {
    // The body needs the number filled in, so it is passed as finished text, and the header is
    // looked up here to match. With an empty callback, OK and the back key just close the dialog.
    ShowMessageLocalized(LocalizationManager::GetLocale("not_enough_cups_header"),
                         ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("not_enough_cups_body"), delta), {});
}

void BasePopupPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<BasePopupPanel>("BasePopupPanel")
        .Inherit("BaseGUIPanel")
        .Field("headerTextLocale", &BasePopupPanel::headerTextLocale)
        .Field("messageTextLocale", &BasePopupPanel::messageTextLocale)
        .Field("buttonsParent", &BasePopupPanel::buttonsParent)
        .Field("yellowButtonGO", &BasePopupPanel::yellowButtonGO)
        .Field("greenButtonGO", &BasePopupPanel::greenButtonGO);
}

} // namespace drift
