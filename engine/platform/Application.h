#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/DataDirLock.h"
#include "engine/platform/PlatformWindow.h"

namespace engine {

class ScriptedInput;

struct AppConfig {
    std::string programName; // names the default data directory and the log file
    bool headless = false;
    long frames = -1; // -1: until quit
    bool hasSeed = false;
    unsigned seed = 0;
    std::filesystem::path dataDir;   // empty: the platform default
    std::filesystem::path assetsDir; // resolved by the caller
    std::string firstScene = "Start";
    int windowWidth = 540, windowHeight = 960;
    bool frameCap = true;   // false: windowed frames run back to back (measuring)
    bool fixedStep = false; // windowed frames advance the game by exactly 1/60 s (repeatable pictures)
    bool memoryPreferences = false; // preferences live in memory only: the stored ones are never opened
    // Nothing on disk: preferences in memory, no log file, no lock. Only for the screen that tells the
    // player the data directory cannot be used.
    bool withoutDataDir = false;
};

// What one frame cost: the simulation (everything but drawing), the drawing and present, and the
// heap allocations made during the frame.
struct FrameTimes {
    long frame = 0;
    double cpuSeconds = 0;
    double renderSeconds = 0;
    uint64_t allocations = 0;
};

// The process: data directory, log file, preferences, the frame loop and the quit path.
// Also the application services the game asks of the platform (quit, URLs, frame cap, sleep).
class Application {
public:
    static Application& Get();

    // Prepares the data directory, log file, preferences and content root. Throws engine::Error
    // with a clear message when the data directory cannot be created or used, or another copy of the
    // game runs with it (see DataDirLock).
    void Init(const AppConfig& config);
    void SetWindow(std::unique_ptr<PlatformWindow> window);
    PlatformWindow* window() const { return m_window.get(); }
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    void SetScriptedInput(ScriptedInput* input) { m_scripted = input; }

    // Loads the first scene and runs frames until quit or the frame budget; then the quit path.
    // Returns the number of frames run.
    long Run();
    // One frame of the loop (tests drive the engine frame by frame with this).
    void Frame(double unscaledDelta);
    // Called after every frame of Run with what it cost.
    void SetFrameObserver(std::function<void(const FrameTimes&)> observer) { m_frameObserver = std::move(observer); }
    const FrameTimes& lastFrameTimes() const { return m_lastFrame; }
    // The delta a measured frame runs with: whole ticks of 1/TICKS_PER_SECOND s (the rest carried to the
    // next frame, so game time keeps to the wall clock), so a replay can store it exactly and small; a
    // frame clock, when set, may hand another delta (a replay's recorded one).
    static constexpr double TICKS_PER_SECOND = 60000;
    double MeasuredDelta(double seconds);
    void SetFrameClock(std::function<double(double measured)> clock) { m_frameClock = std::move(clock); }
    double FrameClockDelta(double measured) { return m_frameClock ? m_frameClock(measured) : measured; }
    // The quit path: OnApplicationQuit to every component, then preferences are committed.
    void Shutdown();

    void Quit() { m_quitRequested = true; }
    // Replaces the scene Run() starts with (a failure screen when the configured one is missing).
    void SetFirstScene(std::string name) { m_config.firstScene = std::move(name); }
    bool quitRequested() const { return m_quitRequested; }
    bool OpenURL(const std::string& url);
    void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }
    int targetFrameRate() const { return m_targetFrameRate; }
    void SetSleepTimeout(int seconds) { m_sleepTimeout = seconds; }
    int sleepTimeout() const { return m_sleepTimeout; }
    const char* platformName() const;
    bool isHeadless() const { return m_config.headless; }
    const std::filesystem::path& persistentDataPath() const { return m_config.dataDir; }
    const AppConfig& config() const { return m_config; }

    static std::filesystem::path DefaultDataDir(const std::string& programName);

    // Test support: forget systems, window and quit flag.
    void Reset();

private:
    AppConfig m_config;
    DataDirLock m_dataDirLock;
    std::unique_ptr<PlatformWindow> m_window;
    std::vector<EngineSystem*> m_systems;
    ScriptedInput* m_scripted = nullptr;
    std::function<void(const FrameTimes&)> m_frameObserver;
    std::function<double(double)> m_frameClock;
    double m_deltaCarry = 0;
    FrameTimes m_lastFrame;
    bool m_quitRequested = false;
    bool m_shutDown = false;
    bool m_focus = true;
    int m_targetFrameRate = 60;
    int m_sleepTimeout = -2; // the platform's "system setting"
};

} // namespace engine
