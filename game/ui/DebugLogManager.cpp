/*
 * Collects the engine's log messages for the in-game log panel and draws the button that opens it.
 * Messages reach OnLogMessage on whatever thread logged them: those from the main thread are
 * recorded at once, the others wait in m_pending under a mutex until the main thread drains them.
 * Record alone touches the list and raises onNewLogAdded, so listeners run on the main thread.
 * Update drains the queue each frame and keeps the button's visibility and place up to date.
 */
#include "game/ui/DebugLogManager.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/DevTools.h"
#include "game/ui/DrivingTuningPanel.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LogsPanel.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(DebugLogManager, DI::Injectable, m_guiManager)

namespace {
// The frame at which Update presses the button by itself; negative means no press is due. Being a
// global, it can be set before the component exists.
long g_pressAtFrame = -1;

// Above every screen and the loading screen, as an immediate-mode GUI would be.
constexpr int kButtonSortingOrder = 32000;
} // namespace

LogType DebugLogManager::LogTypeOf(engine::LogLevel level) {
    switch (level) {
    case engine::LogLevel::Error: return LogType::Error;
    case engine::LogLevel::Warning: return LogType::Warning;
    case engine::LogLevel::Info: return LogType::Log;
    }
    // A level outside the enum's cases is treated as a plain message rather than dropped.
    return LogType::Log;
}

void DebugLogManager::SetPressButtonAtFrame(long frame) { g_pressAtFrame = frame; }

void DebugLogManager::Awake() {
    // Must be stored before the listener is added, because OnLogMessage compares against it from
    // the first message on. Awake has to run on the main thread for the same reason.
    m_mainThread = std::this_thread::get_id();
    m_listenerId = engine::Log::AddListener(
        [this](engine::LogLevel level, const std::string& message, const std::string& stackTrace) {
            OnLogMessage(message, stackTrace, LogTypeOf(level));
        });
    // Listening starts before this, so messages logged during injection are kept. The button comes
    // last because placing it asks m_guiManager about open panels.
    DI::DependencyInjector::MakeDependenciesInjected(this);
    BuildButton();
}

void DebugLogManager::OnDestroy() {
    // The listener captured this, so it must be gone before the object is.
    engine::Log::RemoveListener(m_listenerId);
    m_listenerId = 0;
}

void DebugLogManager::OnLogMessage(const std::string& condition, const std::string& stackTrace, LogType type) {
    LogEntry entry{condition, stackTrace, type};
    if (std::this_thread::get_id() != m_mainThread) {
        // Worker threads (timer hand-overs, the pool) may log; the list and the UI are main-thread only.
        std::lock_guard lock(m_pendingMutex);
        m_pending.push_back(std::move(entry));
        return;
    }
    // Queued messages go first, so a worker's earlier line is not listed after this one.
    DeliverPending();
    Record(std::move(entry));
}

void DebugLogManager::Record(LogEntry entry) {
    logs.push_back(std::move(entry));
    // The oldest entry makes room once the list exceeds MAX_LOGS. The new one is at the back, so
    // it is still there to be raised.
    if (logs.size() > MAX_LOGS) logs.pop_front();
    onNewLogAdded.Raise(logs.back()); // guarded: a failing listener is logged, the others still run
}

void DebugLogManager::DeliverPending() {
    std::vector<LogEntry> pending;
    {
        std::lock_guard lock(m_pendingMutex);
        // Take the whole batch under the lock and record it after release. A listener that logs
        // comes back into this method and needs the lock again, and workers should not wait for
        // the UI.
        pending.swap(m_pending);
    }
    for (auto& e : pending) Record(std::move(e));
}

void DebugLogManager::Update() {
    // Needed even though OnLogMessage drains too: when only workers log, nothing else would
    // deliver their messages.
    DeliverPending();
    if (engine::GameObject* button = m_buttonObject.get(); button && button->activeSelf() != DevTools::Enabled())
        button->SetActive(DevTools::Enabled());
    // Follows the visibility change because the placement depends on whether the button is active.
    PlaceButton();
    // At or past the frame, so a number that has already gone by still fires on the next Update.
    if (g_pressAtFrame >= 0 && engine::Time::frameCount() >= g_pressAtFrame) {
        // Cleared before the press, so it happens once; otherwise the panel would toggle every
        // frame.
        g_pressAtFrame = -1;
        engine::Log::Info("DebugLogManager: scripted press of \"LOGS\"");
        OnLogsButtonClick();
    }
}

void DebugLogManager::OnLogsButtonClick() {
    GUIManager* gui = m_guiManager.get();
    if (!gui) return;
    // The one button both opens and closes the panel, going by what the GUI manager reports now,
    // so closing it by other means does not confuse the next press.
    if (!gui->IsActive<LogsPanel>()) gui->Show<LogsPanel>();
    else gui->Hide<LogsPanel>();
}

// The button is a tiny overlay canvas of its own in screen pixels (no scaler), so it sits where
// buttonRect says on every screen size and over every panel, and a press on it never reaches the
// steering area behind.
void DebugLogManager::BuildButton() {
    int uiLayer = engine::Layers::NameToLayer("UI");
    auto* canvasGo = engine::GameObject::Create("DebugLogButtonCanvas", transform());
    canvasGo->setLayer(uiLayer);
    canvasGo->AddComponent<engine::RectTransform>();
    canvasGo->AddComponent<engine::Canvas>()->sortingOrder = kButtonSortingOrder;

    auto* buttonGo = engine::GameObject::Create("LogsButton", canvasGo->transform());
    buttonGo->setLayer(uiLayer);
    auto* rt = buttonGo->AddComponent<engine::RectTransform>();
    // Anchor and pivot at the top-left corner make the offset in PlaceButton run from that corner,
    // whatever the screen size.
    rt->SetAnchors({0, 1});
    rt->SetPivot({0, 1});
    auto* image = buttonGo->AddComponent<engine::Image>();
    image->shape = engine::ImageShape::RoundedRectangle;
    image->cornerRadius = 18;
    image->color = engine::Color::FromRgb255(13, 20, 36, 200);
    image->outlineWidth = 3;
    image->outlineColor = engine::Color::FromRgb255(255, 196, 0, 230);
    auto* button = buttonGo->AddComponent<engine::Button>();
    button->targetGraphic = image;
    button->pressedScale = 0.94f;
    button->onClick.Add(engine::Delegate<void()>::Bind<&DebugLogManager::OnLogsButtonClick>(this));

    auto* labelGo = engine::GameObject::Create("Label", buttonGo->transform());
    labelGo->setLayer(uiLayer);
    auto* lrt = labelGo->AddComponent<engine::RectTransform>();
    // Anchors at opposite corners stretch the label with the button, 12 pixels narrower so the
    // text keeps off the rounded sides.
    lrt->SetAnchorMin({0, 0});
    lrt->SetAnchorMax({1, 1});
    lrt->SetSizeDelta({-12, 0});
    auto* label = labelGo->AddComponent<engine::Text>();
    label->SetText(BUTTON_LABEL);
    label->SetBold(true);
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->SetWrap(false);
    // The font size adapts between 10 and 30, since buttonRect may make the button small and
    // wrapping is off.
    label->bestFit = true;
    label->minSize = 10;
    label->maxSize = 30;
    label->color = engine::Color::white();

    m_buttonObject = buttonGo;
    m_buttonRect = rt;
    // Forget the last placement, so the comparison in PlaceButton does not mistake the new button
    // for one already in position.
    m_placedRect = {};
    PlaceButton();
}

void DebugLogManager::PlaceButton() {
    engine::RectTransform* rt = m_buttonRect.get();
    if (!rt) return;
    engine::Vector2 screen{float(engine::Input::screenWidth()), float(engine::Input::screenHeight())};
    engine::Rect want = buttonRect;
    // While the tuning panel is open, a visible button moves to its other place; it returns by
    // itself once the panel closes.
    if (engine::GameObject* button = m_buttonObject.get(); button && button->activeSelf())
        if (GUIManager* gui = m_guiManager.get(); gui && gui->IsActive<DrivingTuningPanel>()) want = buttonRectOverTuning;
    // Runs every frame, so the transform is touched only when the wanted rectangle or the screen
    // size changed.
    if (want == m_placedRect && screen == m_placedScreen) return;
    m_placedRect = want;
    m_placedScreen = screen;
    rt->SetSizeDelta({want.width, want.height});
    // buttonRect counts y downward from the top while the UI counts upward, hence the sign: a y of
    // 40 becomes -40, that is 40 pixels below the top edge.
    rt->SetAnchoredPosition({want.x, -want.y});
}

void DebugLogManager::Register() {
    auto b = engine::ComponentRegistry::Get().Add<DebugLogManager>("DebugLogManager");
    // The array is checked and read once, when the template is compiled; the returned function
    // only copies the finished rectangle into each instance.
    b.Custom("buttonRect", [](const engine::json& v, const engine::CompileContext& c)
                               -> std::function<void(DebugLogManager&, const engine::InstanceContext&)> {
        if (!v.is_array() || v.size() != 4) c.Fail("expected [x, y, width, height] in screen pixels");
        engine::Rect r{engine::ReadFloat(v[0], c), engine::ReadFloat(v[1], c), engine::ReadFloat(v[2], c),
                       engine::ReadFloat(v[3], c)};
        return [r](DebugLogManager& m, const engine::InstanceContext&) { m.buttonRect = r; };
    });
    engine::EventBindings::Get().Add<DebugLogManager>("DebugLogManager", "OnLogsButtonClick",
                                                      &DebugLogManager::OnLogsButtonClick);
}

} // namespace drift
