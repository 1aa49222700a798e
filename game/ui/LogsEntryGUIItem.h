#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "game/ui/DebugLogManager.h"
#include "game/ui/ListableGUIItem.h"

namespace engine {
class LayoutElement;
class RectTransform;
class Text;
} // namespace engine

namespace drift {

// One row of the log console: the message and its stack trace in the colour of its severity. A
// tap on the row's size button expands it to read a long trace, and collapses it again.
class LogsEntryGUIItem : public ListableGUIItem<DebugLogManager::LogEntry> {
public:
    engine::Ref<engine::Text> logText; // the first text below the row when not set
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::LayoutElement> layoutElement;
    bool smallSized = true;
    float smallSizeHeight = 100;
    float bigSizeHeight = 600;

    void SetupItem(const DebugLogManager::LogEntry& dataItem) override;
    void OnSizeButtonClick();
    static engine::Color GetColorByLogType(LogType type);

    void Awake() override;

    static void Register();
};

} // namespace drift
