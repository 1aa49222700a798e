/*
 * Runs the process from start to quit. Init prepares the data directory, log and preferences and
 * has to come before Run, which loads the first scene and repeats Frame until a quit request or
 * the frame budget ends the loop, then calls Shutdown. Frame sets the order in which window
 * events, scripted input, fixed steps, updates, drawing and end-of-frame work happen, and measures
 * their cost. Registered systems are called at set points between the world's own passes.
 */
#include "engine/platform/Application.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPlatform.h"
#else
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/content/Resources.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/MemoryPreferenceStorage.h"
#include "engine/platform/PreferenceStorage.h"
#include "engine/platform/Signals.h"
#include "engine/platform/SqlitePreferenceStorage.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
constexpr double kHeadlessStep = 1.0 / 60.0;
constexpr int kMaxFixedStepsPerFrame = 8;
} // namespace

Application& Application::Get() {
    static Application app;
    return app;
}

// A variable that is set but empty counts as unset. With only HOME=/home/ann and the program name
// "game" the result is /home/ann/.local/share/game; with neither variable it is "game-data" under
// the current directory.
std::filesystem::path Application::DefaultDataDir(const std::string& programName) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / programName;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / programName;
    return std::filesystem::current_path() / (programName + "-data");
}

void Application::Init(const AppConfig& config) {
    m_config = config;
    if (m_config.programName.empty()) throw Error("The application needs a program name");
    // flock treats a second open of the lock file as a rival even within one process, so a
    // repeated Init on the same directory would refuse itself if the old lock were still held.
    m_dataDirLock.Release();
    Resources::SetRoot(m_config.assetsDir);
    if (m_config.hasSeed) Random::Seed(m_config.seed);
    if (m_config.withoutDataDir) {
        // Drops a directory the caller may have passed, so persistentDataPath() is empty in this
        // mode.
        m_config.dataDir.clear();
        Log::SetLogFile("");
        PreferenceStorage::SetCurrent(std::make_unique<MemoryPreferenceStorage>());
    } else {
        if (m_config.dataDir.empty()) m_config.dataDir = DefaultDataDir(m_config.programName);
        std::error_code ec;
        std::filesystem::create_directories(m_config.dataDir, ec);
        if (ec || !std::filesystem::is_directory(m_config.dataDir))
            throw Error("Cannot create the data directory \"" + m_config.dataDir.string() + "\": " +
                        (ec ? ec.message() : "not a directory"));
        // Before the log: a second copy must not even rotate the running copy's log. A run whose
        // preferences live in memory touches no progress and may run beside the game.
        if (!m_config.memoryPreferences) m_dataDirLock = DataDirLock::Acquire(m_config.dataDir);
        std::string logPath = (m_config.dataDir / (m_config.programName + ".log")).string();
        // An unwritable log costs only a warning, while an unusable directory or a lock already
        // held stops Init with an exception.
        if (!Log::SetLogFile(logPath)) Log::Warning("Cannot write the log file " + logPath);
        Log::Info("Data directory: " + m_config.dataDir.string());
        if (m_config.memoryPreferences)
            PreferenceStorage::SetCurrent(std::make_unique<MemoryPreferenceStorage>());
        else
            PreferenceStorage::SetCurrent(std::make_unique<SqlitePreferenceStorage>(m_config.dataDir));
    }
    Input::SetScreenSize(m_config.windowWidth, m_config.windowHeight);
#ifdef __EMSCRIPTEN__
    web::Install();
#endif
    HttpClient::ResetForTests();
    // Cleared so that a second Init in the same process can run frames and go through Shutdown
    // again.
    m_quitRequested = false;
    m_shutDown = false;
}

// Takes ownership. A null window is allowed and leaves the last screen size in place.
void Application::SetWindow(std::unique_ptr<PlatformWindow> window) {
    m_window = std::move(window);
    if (m_window) Input::SetScreenSize(m_window->width(), m_window->height());
}

// Systems are called in the order they were added, and adding one twice has no further effect. The
// pointers are not owned: a system must be removed before it is destroyed.
void Application::AddSystem(EngineSystem* system) {
    if (std::find(m_systems.begin(), m_systems.end(), system) == m_systems.end()) m_systems.push_back(system);
}

// Not to be called from a system callback, because Frame is then iterating over this vector and
// erasing invalidates its iterators.
void Application::RemoveSystem(EngineSystem* system) { std::erase(m_systems, system); }

void Application::Frame(double unscaledDelta) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const uint64_t allocationsBefore = AllocationCounter::Count();
    World& world = World::Get();
    Input::BeginFrame();
    if (m_window) {
        // A quit seen here does not cut the frame short; Run tests the flag before starting the
        // next one.
        if (!m_window->PollEvents()) m_quitRequested = true;
        Input::SetScreenSize(m_window->width(), m_window->height());
        if (m_window->hasFocus() != m_focus) {
            m_focus = m_window->hasFocus();
            world.BroadcastApplicationFocus(m_focus);
        }
    }
    Time::BeginFrame(unscaledDelta);
    if (m_scripted) m_scripted->Apply(Time::frameCount());
    SceneManager::SetInFrame(true);
    for (auto* s : m_systems) s->BeforeUpdate();

    int steps = 0;
    // The tolerance lets a step run when rounding leaves the accumulator just short: with a step
    // of 0.02, a value of 0.01999995 still counts as due.
    while (Time::fixedAccumulator() >= Time::fixedDeltaTime() - 1e-7 && steps < kMaxFixedStepsPerFrame) {
        Time::BeginFixedStep();
        world.RunFixedUpdate();
        for (auto* s : m_systems) s->FixedStep(Time::fixedDeltaTime());
        world.RunAfterFixedStep();
        Time::EndFixedStep();
        ++steps;
    }
    if (steps == kMaxFixedStepsPerFrame) {
        // Drop the backlog instead of spiralling after a long stall.
        while (Time::fixedAccumulator() >= Time::fixedDeltaTime()) Time::BeginFixedStep(), Time::EndFixedStep();
    }

    world.RunStart();
    world.RunUpdate();
    world.RunTasksAndTimers();
    world.RunLateUpdate();
    // Present lies inside the measured span, so any waiting it does counts as rendering and not as
    // simulation.
    const Clock::time_point renderStart = Clock::now();
    for (auto* s : m_systems) s->Render();
    if (m_window) m_window->Present();
    const Clock::time_point renderEnd = Clock::now();
    world.RunEndOfFrame();
    SceneManager::ProcessEndOfFrame();
    SceneManager::SetInFrame(false);
    for (auto* s : m_systems) s->EndOfFrame();
    const Clock::time_point end = Clock::now();

    m_lastFrame.frame = Time::frameCount();
    m_lastFrame.renderSeconds = std::chrono::duration<double>(renderEnd - renderStart).count();
    // Wall time of the whole frame less the drawing: a 10 ms frame with 4 ms of rendering records
    // 6 ms.
    m_lastFrame.cpuSeconds = std::chrono::duration<double>(end - start).count() - m_lastFrame.renderSeconds;
    m_lastFrame.allocations = AllocationCounter::Count() - allocationsBefore;
}

double Application::MeasuredDelta(double seconds) {
    // The clamp bounds a frame to between 6 and 6000 ticks before the carry, so a two-second stall
    // moves the game on by about 0.1 s.
    double wanted = std::clamp(seconds, 1e-4, 0.1) * TICKS_PER_SECOND + m_deltaCarry;
    double ticks = std::max(1.0, std::floor(wanted));
    // The fraction goes into the next frame. Two frames of 0.0166755 s want 1000.53 ticks each:
    // the first gets 1000 and carries 0.53, the second gets 1001 and carries 0.06.
    m_deltaCarry = std::clamp(wanted - ticks, 0.0, 1.0);
    return ticks / TICKS_PER_SECOND;
}

long Application::Run() {
    Signals::InstallQuitHandlers();
    SceneManager::LoadScene(m_config.firstScene);
#ifdef __EMSCRIPTEN__
    web::RunBrowserLoop(*this);
#endif
    long frames = 0;
    auto last = std::chrono::steady_clock::now();
    // A negative budget never ends the loop, and a budget of 0 runs no frame but still goes
    // through Shutdown.
    while (!m_quitRequested && (m_config.frames < 0 || frames < m_config.frames)) {
        if (Signals::QuitRequested()) {
            Log::Info("Quit signal received: quitting");
            break;
        }
        double dt = kHeadlessStep;
        if (!m_config.headless && !m_config.fixedStep) {
            auto now = std::chrono::steady_clock::now();
            dt = MeasuredDelta(std::chrono::duration<double>(now - last).count());
            // Taken before the frame runs, so the next measured delta covers this frame's work and
            // any sleep of the frame cap.
            last = now;
        }
        // The frame clock sees the constant headless and fixed steps too, so it can replace the
        // delta in every mode.
        dt = FrameClockDelta(dt);
        Frame(dt);
        ++frames;
        if (m_frameObserver) m_frameObserver(m_lastFrame);
        // A target of zero or less means no cap, which also keeps the division below valid.
        if (!m_config.headless && m_config.frameCap && m_targetFrameRate > 0) {
            auto budget = std::chrono::duration<double>(1.0 / m_targetFrameRate);
            auto spent = std::chrono::steady_clock::now() - last;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
    Shutdown();
    return frames;
}

void Application::Shutdown() {
    if (m_shutDown) return;
    // Set before the broadcast, so a component that calls Shutdown while handling the quit returns
    // at once instead of starting it again.
    m_shutDown = true;
    HttpClient::CancelAll();
    World::Get().BroadcastApplicationQuit();
    // Saving comes after the quit broadcast so that preferences written by components as they quit
    // are included.
    GuardedCall(
        [] {
            if (!PreferenceStorage::Current().Save()) Log::Error("Preferences could not be saved at quit");
        },
        "Preferences could not be saved at quit: ");
}

bool Application::OpenURL(const std::string& url) {
    // Only web links, and never through a shell: the URL is one argument of the opener.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        Log::Warning("Refused to open a URL that is not http or https: " + url);
        return false;
    }
    Log::Info("Opening URL " + url);
    if (m_config.headless) return true;
#ifdef __EMSCRIPTEN__
    return web::OpenUrlInNewTab(url.c_str());
#else
    // Twice forked: the opener's parent ends at once and is reaped here, the opener itself is adopted
    // by init, so no link opened leaves a zombie behind for the rest of the game.
    pid_t pid = fork();
    if (pid == 0) {
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit skips the exit handlers and stream flushing that
            // this copy of the game inherited.
            _exit(127);
        }
        _exit(0);
    }
    if (pid < 0) return false;
    int status = 0;
    // A signal can interrupt the wait; without the retry the child could stay unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
#endif
}

const char* Application::platformName() const {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__EMSCRIPTEN__)
    return "WebGL";
#else
    return "Linux";
#endif
}

// The config, the data directory lock, the frame observer, the frame clock and the tick carry
// survive a reset.
void Application::Reset() {
    HttpClient::ResetForTests();
    m_systems.clear();
    m_window.reset();
    m_scripted = nullptr;
    m_quitRequested = false;
    m_shutDown = false;
}

} // namespace engine
