/*
 * Fills a list with one row per recorded log entry and keeps it current while the panel is open.
 * Show builds rows from the entries the manager already holds and then subscribes; later entries
 * wait in m_incoming until Update or LateUpdate turns them into rows. A new row gets an estimated
 * position first, and a periodic layout pass corrects it from the real row heights. OnDisable
 * destroys the rows, empties the lists and unsubscribes.
 */
#include "game/ui/LogsPanel.h"

#include "engine/content/ObjectCopy.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/LogsEntryGUIItem.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(LogsPanel, BaseGUIPanel, m_logsManager)

namespace {
using EntryHandler = engine::Delegate<void(const DebugLogManager::LogEntry&)>;

engine::RectTransform* RectOf(engine::GameObject* go) { return go ? go->GetComponent<engine::RectTransform>() : nullptr; }
} // namespace

void LogsPanel::Show() {
    BaseGUIPanel::Show();
    // Shown again while open: start over rather than stack a second set of rows.
    for (auto& r : items)
        if (LogsEntryGUIItem* item = r.get()) {
            item->gameObject()->SetActive(false);
            engine::Destroy(item->gameObject());
        }
    items.clear();
    m_incoming.clear();

    // Read before any row is made, because AddLogItem places rows by itemHeight. Without a
    // template rectangle the previous value stays.
    if (engine::RectTransform* rowRect = RectOf(logEntryPrefab.get())) itemHeight = rowRect->rect().height;
    parentRectTransform = RectOf(logsParent.get());

    if (DebugLogManager* manager = m_logsManager.get()) {
        for (const auto& entry : manager->logs) AddLogItem(entry);
        // Dropping the old subscription first keeps a repeated Show from leaving the handler
        // registered twice, which would give two rows per message.
        Unsubscribe();
        manager->onNewLogAdded.Subscribe(EntryHandler::Bind<&LogsPanel::OnNewLogAdded>(this));
        m_subscribedTo = manager;
    }
    // The template must not appear as a row itself; AddLogItem activates each copy, so rows made
    // later still show.
    if (engine::GameObject* prefab = logEntryPrefab.get()) prefab->SetActive(false);
}

void LogsPanel::AddLogItem(const DebugLogManager::LogEntry& logEntry) {
    engine::GameObject* container = logsParent.get();
    engine::GameObject* prefab = logEntryPrefab.get();
    if (!container || !prefab) return;
    engine::GameObject* copy = engine::Instantiate(*prefab, container->transform());
    copy->SetActive(true);
    auto* item = copy->GetComponent<LogsEntryGUIItem>();
    if (!item) {
        engine::Destroy(copy);
        return;
    }
    item->SetupItem(logEntry);
    if (engine::RectTransform* rt = RectOf(copy)) {
        // An estimate that takes all rows as equally high: at sibling index 2 with itemHeight 30
        // the row lands at y = -60. UpdateRowsLayout replaces it once expanded or removed rows
        // make that wrong.
        float index = float(copy->transform()->GetSiblingIndex());
        rt->SetAnchoredPosition({rt->anchoredPosition().x, -itemHeight * index});
    }
    items.push_back(item);
    // An open console keeps as many rows as the manager keeps lines; the layout pass closes the gap.
    if (items.size() > DebugLogManager::MAX_LOGS) {
        if (LogsEntryGUIItem* oldest = items.front().get()) {
            oldest->gameObject()->SetActive(false);
            engine::Destroy(oldest->gameObject());
        }
        items.erase(items.begin());
    }
}

void LogsPanel::OnNewLogAdded(const DebugLogManager::LogEntry& entry) { m_incoming.push_back(entry); }

void LogsPanel::AddIncoming() {
    if (m_incoming.empty()) return;
    // Moved to a local first, so a message logged while rows are being built joins m_incoming for
    // the next step instead of changing the vector under this loop.
    auto incoming = std::move(m_incoming);
    m_incoming.clear();
    for (const auto& e : incoming) AddLogItem(e);
}

void LogsPanel::Update() {
    AddIncoming();
    if (engine::Time::frameCount() % LAYOUT_FRAMES_PERIOD == 0) UpdateRowsLayout();
}

// A second drain, so messages logged after this panel's Update still get their rows in the same
// frame.
void LogsPanel::LateUpdate() { AddIncoming(); }

void LogsPanel::UpdateRowsLayout() {
    float screenHeight = float(engine::Input::screenHeight());
    float offset = 0;
    for (auto& r : items) {
        LogsEntryGUIItem* item = r.get();
        if (!item) continue;
        engine::GameObject* go = item->gameObject();
        // Visibility is judged by the position the row had before this pass moves it. Hidden rows
        // still add their height below: heights 100, 600 and 100 give offsets 0, 100 and 700, and
        // a container of 800 plus the margin.
        float y = go->transform()->position().y;
        go->SetActive(y > 0 && y < screenHeight);
        engine::RectTransform* rt = RectOf(go);
        if (!rt) continue;
        rt->SetAnchoredPosition({rt->anchoredPosition().x, -offset});
        offset += rt->rect().height;
    }
    if (engine::RectTransform* parent = parentRectTransform.get()) parent->SetSizeOnAxis(1, offset + CONTENT_BOTTOM_MARGIN);
}

void LogsPanel::OnDisable() {
    BaseGUIPanel::OnDisable();
    if (engine::GameObject* container = logsParent.get()) {
        auto rows = container->transform()->children();
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) engine::Destroy((*it)->gameObject());
    }
    items.clear();
    m_incoming.clear();
    Unsubscribe();
}

void LogsPanel::Unsubscribe() {
    // Removes from the manager that was actually subscribed to, not from whatever m_logsManager
    // holds now. Does nothing when there is no subscription, so Show and OnDisable may both call
    // it.
    if (DebugLogManager* manager = m_subscribedTo.get())
        manager->onNewLogAdded.Remove(EntryHandler::Bind<&LogsPanel::OnNewLogAdded>(this));
    m_subscribedTo.reset();
}

void LogsPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<LogsPanel>("LogsPanel")
        .Inherit("BaseGUIPanel")
        .Field("logEntryPrefab", &LogsPanel::logEntryPrefab)
        .Field("logsParent", &LogsPanel::logsParent);
}

} // namespace drift
