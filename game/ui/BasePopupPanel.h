#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/ui/BaseGUIPanel.h"

namespace engine {
class GameObject;
}

namespace drift {

class GDManager;
class GUIManager;
class TextLocalization;

// The game's dialog box: a localised header and message over a row of buttons rebuilt for every
// use from two button templates (yellow and green). The presets fill it for the standard questions.
class BasePopupPanel : public BaseGUIPanel {
public:
    using Callback = std::function<void()>;

    DI::Dependency<GUIManager> m_guiManager;
    DI::Dependency<GDManager> m_gdManager;
    DI_DECLARE_DEPENDENCIES();

    engine::Ref<TextLocalization> headerTextLocale;
    engine::Ref<TextLocalization> messageTextLocale;
    engine::Ref<engine::GameObject> buttonsParent;
    engine::Ref<engine::GameObject> yellowButtonGO;
    engine::Ref<engine::GameObject> greenButtonGO;
    Callback onGlobalEcapeButtonClickCallback;

    // A button from one of the two templates, labelled by the key `name`; pressing it closes the
    // dialog, then calls callback.
    engine::GameObject* AddButton(engine::GameObject* baseButtonGO, const std::string& name, Callback callback);
    void HideButtonsPrefabsGO();
    void OnGlobalBackButtonClick() override;

    void ShowMessage(const std::string& headerKey, const std::string& messageKey, Callback okCallback);
    void ShowMessage(const std::string& headerKey, const std::string& messageKey, const std::string& button1NameKey,
                     Callback button1Callback, const std::string& button2NameKey, Callback button2Callback);
    void ShowMessageLocalized(const std::string& headerText, const std::string& messageText, Callback okCallback);
    void ShowBuyConfirmation(const std::string& itemName, int itemCost, Callback cancelCallback, Callback okCallback);
    void ShowUnlockConfirmation(const std::string& itemName, int unlockCost, Callback cancelCallback, Callback okCallback);
    void ShowNotEnoughMoneyWarning(int moneyCount, bool needSoftCurrency, Callback cancelCallback,
                                   Callback freeMoneyCallback, Callback okCallback);
    void ShowCloseApplicationConfirmation();
    void ShowNoVideoAdsMessage(Callback okCallback);
    void ShowSaveOnCloudConfirmation(Callback cancelCallback, Callback okCallback);
    void SelectLocalOrCloudProfile(Callback onLocalProfileSelected, Callback onCloudProfileSelected);
    void ShowSyncIsNotAvailableMessage(Callback okCallback);
    void ShowCloseTutorialConfirmation(Callback okCallback, Callback cancellCallback);
    void ShowNotEnoughCupsWarning(int delta);

    static void Register();

private:
    // The frame every preset runs around its own texts and buttons.
    struct Content {
        std::string text;
        bool isKey; // a key to look up, or a finished text
    };
    struct ButtonEntry {
        engine::GameObject* baseButtonGO;
        std::string name;
        Callback callback;
    };
    void Present(const Content& header, const Content& message, const std::vector<ButtonEntry>& buttons, bool backKey,
                 Callback backKeyCallback);
};

} // namespace drift
