#pragma once
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "game/framework/DependencyInjector.h"

namespace engine {
class GameObject;
class RectTransform;
} // namespace engine

namespace drift {

class GUIManager;

// What kind of message a log line is; the console colours rows by it.
enum class LogType { Error, Assert, Warning, Log, Exception };

// The in-game log console's memory: every line written to the application log since it was
// created, and the small "LOGS" button over the screen that opens and closes LogsPanel. Lives on
// the persistent managers object of the start scene; found through the dependency injector.
class DebugLogManager : public engine::Component, public DI::Injectable {
public:
    struct LogEntry {
        std::string condition;
        std::string stackTrace;
        LogType type = LogType::Log;
    };

    DI::Dependency<GUIManager> m_guiManager;
    DI_DECLARE_DEPENDENCIES();

    // The newest MAX_LOGS lines, oldest first. A long session logs about a hundred lines a race, so
    // an untrimmed list would grow for as long as the game runs.
    static constexpr size_t MAX_LOGS = 2000;
    std::deque<LogEntry> logs;
    engine::Event<const LogEntry&> onNewLogAdded;
    // Screen pixels from the top-left corner, like the platform's immediate-mode GUI.
    engine::Rect buttonRect{20, 440, 100, 100}; // below the gems and the DAILY button, notch included
    // Where the button steps aside to while the tuning panel is open: its rows run under buttonRect,
    // its title band's left end is free.
    engine::Rect buttonRectOverTuning{20, 45, 100, 90};

    static constexpr const char* BUTTON_LABEL = "LOGS";

    // The application log hook; also safe to call from other threads (the line is recorded on
    // the main thread at its next frame, in order).
    void OnLogMessage(const std::string& condition, const std::string& stackTrace, LogType type);
    // The "LOGS" button: opens the console if it is not on screen, otherwise closes it.
    void OnLogsButtonClick();

    static LogType LogTypeOf(engine::LogLevel level);
    // Scripted runs (screenshots): press "LOGS" at this frame; a negative frame cancels it.
    static void SetPressButtonAtFrame(long frame);

    engine::GameObject* buttonObject() const { return m_buttonObject.get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Register();

private:
    void Record(LogEntry entry);
    void BuildButton();
    void PlaceButton();
    void DeliverPending();

    int m_listenerId = 0;
    std::thread::id m_mainThread;
    std::mutex m_pendingMutex;
    std::vector<LogEntry> m_pending;
    engine::Ref<engine::GameObject> m_buttonObject;
    engine::Ref<engine::RectTransform> m_buttonRect;
    engine::Rect m_placedRect{};
    engine::Vector2 m_placedScreen{};
};

} // namespace drift
