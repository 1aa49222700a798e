#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "game/ui/BaseGUIPanel.h"
#include "game/ui/DebugLogManager.h"

namespace engine {
class GameObject;
class RectTransform;
} // namespace engine

namespace drift {

class LogsEntryGUIItem;

// The log console: one row per recorded message, growing while it is open. Rows are laid out and
// culled on one frame in 55 only, so a long session stays cheap to keep open.
class LogsPanel : public BaseGUIPanel {
public:
    static constexpr long LAYOUT_FRAMES_PERIOD = 55;
    // Room left below the last row, so it can be scrolled clear of the screen's edge.
    static constexpr float CONTENT_BOTTOM_MARGIN = 200;

    DI::Dependency<DebugLogManager> m_logsManager;
    DI_DECLARE_DEPENDENCIES();

    engine::Ref<engine::GameObject> logEntryPrefab;
    engine::Ref<engine::GameObject> logsParent;
    std::vector<engine::Ref<LogsEntryGUIItem>> items;
    float itemHeight = 30;
    engine::Ref<engine::RectTransform> parentRectTransform;

    void Show() override;
    void AddLogItem(const DebugLogManager::LogEntry& logEntry);
    // Places the rows one under the other by their heights, hides those off the screen and sizes
    // the container to fit.
    void UpdateRowsLayout();

    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    static void Register();

private:
    void OnNewLogAdded(const DebugLogManager::LogEntry& entry);
    void AddIncoming();
    void Unsubscribe();

    // Messages that arrived since the last frame step. Rows are made there, never from inside the
    // log call, which may come in the middle of any traversal of the scene.
    std::vector<DebugLogManager::LogEntry> m_incoming;
    engine::Ref<DebugLogManager> m_subscribedTo;
};

} // namespace drift
