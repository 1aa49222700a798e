/*
 * Fills and shows a one-button message box, then reports its closing through a stored callback.
 * The static Show looks the panel up through the GUI manager, displays it and hands the texts and
 * callback to SetMessage. The OK button and the back key both end in Close, which hides the panel
 * before it runs the callback.
 */
#include "game/ui/MessagePanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Text.h"
#include "game/ui/GUIManager.h"
#include "game/util/UtilsCommon.h"

namespace drift {

// Returns null when there is no manager or no panel; the callback is then dropped without being
// called.
MessagePanel* MessagePanel::Show(const std::string& header, const std::string& messgae, std::function<void()> callback) {
    auto* manager = DI::DependencyInjector::Resolve<GUIManager>();
    MessagePanel* panel = manager ? manager->GetPanel<MessagePanel>() : nullptr;
    if (!panel) return nullptr;
    panel->Show();
    panel->SetMessage(header, messgae, std::move(callback));
    return panel;
}

void MessagePanel::SetMessage(const std::string& header, const std::string& messgae, std::function<void()> cb) {
    if (auto* t = headerText.get()) t->SetText(header);
    if (auto* t = messageText.get()) t->SetText(messgae);
    callback = std::move(cb);
}

void MessagePanel::OnOkButtonClick() { Close(); }

void MessagePanel::OnGlobalBackButtonClick() { Close(); }

void MessagePanel::Close() {
    Hide();
    // Cleared before the call, so a callback that closes the box again calls nothing.
    auto cb = std::move(callback);
    // A moved-from std::function may still hold a target, so it is emptied explicitly.
    callback = nullptr;
    UtilsCommon::SafeCall(cb);
}

void MessagePanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<MessagePanel>("MessagePanel")
        .Inherit("BaseGUIPanel")
        .Field("headerText", &MessagePanel::headerText)
        .Field("messageText", &MessagePanel::messageText);
    engine::EventBindings::Get().Add<MessagePanel>("MessagePanel", "OnOkButtonClick", &MessagePanel::OnOkButtonClick);
}

} // namespace drift
