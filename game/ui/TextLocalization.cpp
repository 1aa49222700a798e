/*
 * Keeps a text widget in step with the current language. Awake subscribes to language changes and
 * draws the key's text; SetKey and OnLanguageChanged draw it again, while SetText puts in a
 * finished string instead. The flag m_showsFinishedText records which of the two is on show, so
 * that Awake does not overwrite a string set earlier. Drawing goes through the virtual
 * ApplyLocalization, so derived classes change the text without repeating this logic.
 */
#include "game/ui/TextLocalization.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/ui/LocalizationManager.h"
#include "game/util/ExtensionsCommon.h"

namespace drift {

namespace {
// Subscribe and Remove both take their delegate from here, so the two match.
engine::Action Handler(TextLocalization* t) { return engine::Action::Bind<&TextLocalization::OnLanguageChanged>(t); }
} // namespace

engine::Text* TextLocalization::Widget() {
    if (!textComponent) textComponent = gameObject()->GetComponent<engine::Text>();
    return textComponent.get();
}

void TextLocalization::Awake() {
    LocalizationManager::onLanguageChanged.Subscribe(Handler(this));
    // A text set before the object first woke up stays until the next language change.
    if (!m_showsFinishedText) ApplyLocalization();
}

void TextLocalization::OnDestroy() { LocalizationManager::onLanguageChanged.Remove(Handler(this)); }

void TextLocalization::OnLanguageChanged() {
    // Cleared before drawing: the finished text was in the old language, so the key takes over
    // again.
    m_showsFinishedText = false;
    ApplyLocalization();
}

void TextLocalization::ApplyLocalization() {
    engine::Text* widget = Widget();
    if (!widget) return;
    std::string text = LocalizationManager::GetLocale(key);
    // Uppercasing works on the translated text, not on the key.
    widget->SetText(uppercase ? ExtensionsCommon::ToUpperLocalized(text) : text);
}

void TextLocalization::SetKey(const std::string& newKey) {
    key = newKey;
    m_showsFinishedText = false;
    ApplyLocalization();
}

void TextLocalization::SetText(const std::string& newText) {
    // Set even when there is no widget yet, because Awake checks the flag and not the widget.
    m_showsFinishedText = true;
    if (engine::Text* widget = Widget()) widget->SetText(newText);
}

void TextLocalization::Register() {
    engine::ComponentRegistry::Get()
        .Add<TextLocalization>("TextLocalization")
        .Field("key", &TextLocalization::key)
        .Field("uppercase", &TextLocalization::uppercase)
        .Field("textComponent", &TextLocalization::textComponent);
}

} // namespace drift
