/*
 * Runs recorded races through the game's own frame loop with no window and returns a verdict for
 * each. Construction only reads the design document and derives the simulation id; the engine
 * starts in Boot, on the first Play whose bytes the session accepts. Each Play puts its own
 * ReplaySession into the process-wide application, steps frames until it is done and takes it out
 * again, so plays must follow one another.
 */
#include "game/app/HeadlessReplayer.h"

#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/DesktopServices.h"
#include "engine/render/RenderStartup.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameComponents.h"
#include "game/replay/Replay.h"
#include "game/replay/ReplaySession.h"
#include "game/replay/ReplayStore.h"

namespace drift {

namespace fs = std::filesystem;

// A non-null m_booted also marks the engine as started. The application is given a plain pointer
// to `ui`, so this must live until RemoveSystem.
struct HeadlessReplayer::Booted {
    engine::UISystem ui;
};

HeadlessReplayer::HeadlessReplayer(fs::path assets, fs::path scratchDir)
    : m_assets(std::move(assets)), m_scratch(std::move(scratchDir)) {
    // Reads at most 64 << 20 = 67108864 bytes; a failed read leaves an empty document. The id
    // below is computed from it, so this comes first.
    m_document =
        ReplayStore::ReadFile(m_assets / "DB" / "dictionaries.json", std::size_t(64) << 20).value_or("");
    m_simulationId = ReplayCodec::SimulationId(m_document);
}

HeadlessReplayer::~HeadlessReplayer() {
    if (m_booted) {
        auto& app = engine::Application::Get();
        app.SetScriptedInput(nullptr);
        app.SetFrameClock(nullptr);
        app.Shutdown();
        app.RemoveSystem(&m_booted->ui);
        app.RemoveSystem(&engine::PhysicsSystem::Get());
    }
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(m_scratch, ec);
}

void HeadlessReplayer::Boot() {
    engine::AppConfig config;
    config.programName = "driftrails";
    config.headless = true;
    config.memoryPreferences = true; // a replay never touches stored progress
    config.dataDir = m_scratch;
    config.assetsDir = m_assets;
    auto& app = engine::Application::Get();
    app.Init(config);
    engine::InstallDesktopServices(engine::DesktopServicesConfig{});
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterUIComponents();
    RegisterGameComponents();
    engine::StartHeadlessRendering(app);
    app.AddSystem(&engine::PhysicsSystem::Get());
    m_booted = std::make_unique<Booted>();
    m_booted->ui.SetRenderingEnabled(false);
    app.AddSystem(&m_booted->ui);
    engine::SceneManager::LoadScene(config.firstScene);
}

ReplayVerdict HeadlessReplayer::Play(const std::string& bytes, const std::function<bool()>& stop) {
    ReplayVerdict verdict;
    verdict.kind = ReplayVerdict::Kind::Error;
    ReplaySession session;
    // Rejected bytes return here as Error, before the cost of starting the engine.
    if (!session.Add(bytes, m_document, verdict.error)) return verdict;
    if (!m_booted) Boot();
    bool told = false;
    session.onVerdict = [&](std::size_t, const GameController*, const ReplayVerdict& v) {
        verdict = v;
        told = true;
    };
    auto& app = engine::Application::Get();
    session.Install(app);
    // The race's own frames, the wait for its start and a margin: a replay cannot hold a worker longer.
    const long budget =
        long(session.player(0).replay()->deltaTicks.size()) + ReplayPlayer::MAX_FRAMES_TO_START + 600;
    bool stopped = false;
    try {
        // `stop` is asked before each frame, so one that is true at once runs none.
        for (long i = 0; i < budget && !session.done(); ++i) {
            if (stop && stop()) {
                stopped = true;
                break;
            }
            app.Frame(app.FrameClockDelta(1.0 / 60)); // the replay's own frame times, not 1/60 s
        }
    } catch (...) {
        // The session is a local, so it must leave the application before an exception unwinds it.
        session.Uninstall(app);
        throw;
    }
    session.Uninstall(app);
    if (!told) {
        verdict.kind = ReplayVerdict::Kind::Error;
        verdict.error = stopped ? "stopped before the replay's end" : "the replay did not reach its end";
    }
    return verdict;
}

} // namespace drift
