#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace drift {

// Shows the text of a key in the text widget on the same object, again after every language
// change. An object without a text widget is left alone.
class TextLocalization : public engine::Component {
public:
    std::string key;
    bool uppercase = false;
    engine::Ref<engine::Text> textComponent;

    void SetKey(const std::string& newKey);
    // A finished text, shown as it is until the next language change brings the key's text back.
    void SetText(const std::string& newText);
    virtual void ApplyLocalization();
    void OnLanguageChanged();

    void Awake() override;
    void OnDestroy() override;

    static void Register();

protected:
    // The widget, looked up on first use (a preset may fill a panel before it was ever active).
    engine::Text* Widget();

private:
    bool m_showsFinishedText = false;
};

} // namespace drift
