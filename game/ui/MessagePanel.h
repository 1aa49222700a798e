#pragma once
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "game/ui/BaseGUIPanel.h"

namespace engine {
class Text;
}

namespace drift {

// A one-button message box with finished texts (no lookup). Closing it, by the button or the back
// key, calls the stored callback once.
class MessagePanel : public BaseGUIPanel {
public:
    engine::Ref<engine::Text> headerText;
    engine::Ref<engine::Text> messageText;
    std::function<void()> callback;

    static MessagePanel* Show(const std::string& header, const std::string& messgae, std::function<void()> callback);
    void SetMessage(const std::string& header, const std::string& messgae, std::function<void()> callback);
    void OnOkButtonClick();
    void OnGlobalBackButtonClick() override;

    using BaseGUIPanel::Show;
    static void Register();

private:
    void Close();
};

} // namespace drift
