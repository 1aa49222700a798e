#include "game/ui/LogsEntryGUIItem.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace drift {

namespace {
// The font has no tab glyph; the state machine's lines indent with tabs.
std::string ForDisplay(std::string text) {
    for (size_t i = text.find('\t'); i != std::string::npos; i = text.find('\t', i + 4)) text.replace(i, 1, "    ");
    return text;
}
} // namespace

// Rows are copies of a part of the panel's template, where "@" references would point at the
// panel in the original and at the row in a copy; so a row finds its own widgets.
void LogsEntryGUIItem::Awake() {
    if (!logText) logText = gameObject()->GetComponentInChildren<engine::Text>(true);
    if (auto* button = gameObject()->GetComponentInChildren<engine::Button>(true))
        button->onClick.Subscribe(engine::Delegate<void()>::Bind<&LogsEntryGUIItem::OnSizeButtonClick>(this));
}

void LogsEntryGUIItem::SetupItem(const DebugLogManager::LogEntry& dataItem) {
    ListableGUIItem::SetupItem(dataItem);
    rectTransform = gameObject()->GetComponent<engine::RectTransform>();
    layoutElement = gameObject()->GetComponent<engine::LayoutElement>();
    if (engine::Text* t = logText.get()) {
        t->SetText(ForDisplay(dataItem.condition + "\n" + dataItem.stackTrace));
        t->color = GetColorByLogType(dataItem.type);
    }
}

engine::Color LogsEntryGUIItem::GetColorByLogType(LogType type) {
    switch (type) {
    case LogType::Error:
    case LogType::Assert:
    case LogType::Exception: return {1, 0, 0, 1};
    case LogType::Warning: return {1, 0.92f, 0.016f, 1};
    case LogType::Log: break;
    }
    return engine::Color::white();
}

void LogsEntryGUIItem::OnSizeButtonClick() {
    smallSized = !smallSized;
    float height = smallSized ? smallSizeHeight : bigSizeHeight;
    if (engine::RectTransform* rt = rectTransform.get()) rt->SetSizeOnAxis(1, height);
    if (engine::LayoutElement* le = layoutElement.get()) le->SetMinHeight(height);
}

void LogsEntryGUIItem::Register() {
    engine::ComponentRegistry::Get()
        .Add<LogsEntryGUIItem>("LogsEntryGUIItem")
        .Field("logText", &LogsEntryGUIItem::logText)
        .Field("smallSized", &LogsEntryGUIItem::smallSized)
        .Field("smallSizeHeight", &LogsEntryGUIItem::smallSizeHeight)
        .Field("bigSizeHeight", &LogsEntryGUIItem::bigSizeHeight);
    engine::EventBindings::Get().Add<LogsEntryGUIItem>("LogsEntryGUIItem", "OnSizeButtonClick",
                                                       &LogsEntryGUIItem::OnSizeButtonClick);
}

} // namespace drift
