/*
 * Runs the game from the command line to the exit code. GameMain checks the options, the content
 * folder and the replays, initialises the Application, builds the helpers that feed input and
 * watch races, merges the options into the GameConfig, registers the component types, starts
 * rendering, services and audio, and hands control to app.Run. A run either plays replays or
 * records new ones, never both. After the loop it detaches its helpers, writes the reports asked
 * for and picks the result: 0 for a good run, 1 for a failure, 2 for a bad command line, 3 for a
 * replay that did not match.
 */
#include "game/services/GameConfig.h"
#include "game/ui/LeaderboardPanel.h"
#include "game/app/GameMain.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>

#include "engine/audio/Audio.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/GameServices.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/sandbox/RenderSandbox.h"
#include "engine/render/RenderStartup.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/sandbox/SandboxComponents.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/UILayoutReport.h"
#include "engine/ui/UISystem.h"
#include "game/app/Autopilot.h"
#include "game/services/GameConfig.h"
#include "game/ui/LeaderboardPanel.h"
#include "game/app/CommandLine.h"
#include "game/app/DevShortcuts.h"
#include "game/app/FrameStatsFile.h"
#include "game/app/GameComponents.h"
#include "game/app/PlayerNoticeScreen.h"
#include "game/app/RaceSummary.h"
#include "game/app/SafeAreaFromFullScreenSetter.h"
#include "game/app/StartupFailureScene.h"
#include "game/app/states/States.h"
#include "game/progress/TryCatchPrefs.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"
#include "game/replay/GhostRace.h"
#include "game/replay/ReplaySession.h"
#include "game/replay/ReplayRecorder.h"
#include "game/replay/ReplayStore.h"
#include "game/replay/RunSharing.h"
#include "game/services/SimpleGDPR.h"
#include "game/ui/DailyBoard.h"
#include "game/ui/DevTools.h"
#include "game/ui/RaceFinishedPanel.h"
#include "game/ui/RewardedVideoWindowPresenter.h"
#include "game/ui/UISounds.h"
#include "game/util/MissingContent.h"

namespace drift {

namespace {
namespace fs = std::filesystem;

// Set once by GameMain and read by OnMissingContent, which is subscribed as a plain function and
// so can't capture the value.
bool g_unattended = false;

// Content the game cannot go on without: the message screen for a player, the end of the run (exit 1)
// for a script.
void OnMissingContent(const std::string& reason) {
    std::cerr << "driftrails: missing content: " << reason << "\n";
    // Quit is given no exit code here; the 1 comes from the MissingContent::Reported test at the
    // end of GameMain.
    if (g_unattended) {
        engine::Application::Get().Quit();
        return;
    }
    StartupFailureScene::Register("Some of the game's content is missing: " + reason +
                                  "\n\nPlease reinstall the game.");
    States::HideLoadingScreen();
    engine::SceneManager::LoadScene(StartupFailureScene::SCENE_NAME);
}

// --assets, else assets/ beside the program (the install layout), else the source tree.
std::pair<fs::path, std::string> FindAssets(const LaunchOptions& o, const std::string& exe, const std::string& source) {
    // The second half of each pair is only wording for the log line, as in "Content from --assets:
    // ...". A folder named with --assets has no fallback: GameMain stops if it is not a directory.
    if (!o.assetsDir.empty()) return {o.assetsDir, "from --assets"};
    std::error_code ec;
    fs::path beside = fs::weakly_canonical(fs::path(exe), ec).parent_path() / "assets";
    // Scenes is looked for as well, so a stray folder named assets beside the program is not taken
    // for the content. The error_code overload makes a failed lookup count as no instead of
    // throwing.
    if (fs::is_directory(beside / "Scenes", ec)) return {beside, "beside the program"};
    return {source, "from the source tree"};
}
} // namespace

int GameMain(const std::vector<std::string>& args, const std::string& executablePath, const std::string& sourceAssets) {
    LaunchOptions options;
    ParseResult parsed = CommandLine::Parse(args, options);
    if (parsed.action == ParseResult::Action::Help) {
        std::cout << CommandLine::Usage();
        return 0;
    }
    if (parsed.action == ParseResult::Action::Error) {
        std::cerr << "driftrails: " << parsed.message << "\n" << CommandLine::Usage();
        return 2;
    }

    // Every option is checked before anything (the data folder, the log) is written.
    SafeAreaFromFullScreenSetter::Insets insets{};
    if (!options.safeArea.empty() && !SafeAreaFromFullScreenSetter::ParseInsets(options.safeArea, insets)) {
        std::cerr << "driftrails: --safe-area needs TOP[,BOTTOM[,LEFT,RIGHT]] in pixels\n" << CommandLine::Usage();
        return 2;
    }

    engine::Log::SetMinimumLevel(options.logLevel);
    auto [assets, where] = FindAssets(options, executablePath, sourceAssets);
    if (!fs::is_directory(assets)) {
        std::cerr << "driftrails: no content folder at " << assets << "\n";
        return 1;
    }
    // Unattended runs (tests, scripts) must end with an exit code, never sit on an empty window.
    const bool unattended = options.headless || options.frames >= 0;
    // --frames 0 counts as unattended too, since the default is -1. A windowed run with only
    // --autoplay or --races does not.
    g_unattended = unattended;

    // An autopilot run is always replayable: its summary lines name the seed.
    if (options.autoplay && !options.seed) options.seed = std::random_device{}();

    // A replay is checked before anything is written; it plays on a progress that lives in memory.
    const std::string designDocument =
        ReplayStore::ReadFile(assets / "DB" / "dictionaries.json", std::size_t(64) << 20).value_or(std::string{});
    // A dictionaries.json that can't be read within 64 MiB (64 << 20 bytes) leaves an empty
    // document and does not stop the run at this point. The id made from it goes to the recorder
    // and to run sharing; the replay session is given the document itself.
    const std::uint64_t simulationId = ReplayCodec::SimulationId(designDocument);
    std::unique_ptr<ReplaySession> replays;
    if (!options.replayFiles.empty()) {
        replays = std::make_unique<ReplaySession>();
        for (const std::string& file : options.replayFiles) {
            auto bytes = ReplayStore::ReadFile(file, ReplayCodec::MAX_BYTES);
            // Filled in beforehand for a failed read, because the || below then skips Add and
            // nothing else would give a reason. One bad file refuses the whole run, so the session
            // holds each listed replay, in the order given.
            std::string why = "missing, unreadable or over " + std::to_string(ReplayCodec::MAX_BYTES) + " bytes";
            if (!bytes || !replays->Add(*bytes, designDocument, why)) {
                std::cerr << "driftrails: the replay " << file << " cannot be played: " << why << "\n";
                return 1;
            }
        }
        // The first replay's seed takes the place of any --seed. player(0) exists because the list
        // was not empty and each file in it was added.
        options.seed = replays->player(0).replay()->sessionSeed;
        options.signedIn = false; // no cloud: a replay never touches saved games
    }
    if (!options.recordDir.empty()) {
        std::error_code ec;
        fs::create_directories(options.recordDir, ec);
        if (!fs::is_directory(options.recordDir, ec)) {
            std::cerr << "driftrails: cannot create the replay folder " << options.recordDir << "\n";
            return 1;
        }
    }

    engine::AppConfig config;
    config.programName = "driftrails";
    config.headless = options.headless;
    config.frames = options.frames;
    // hasSeed is passed on its own because 0 is a valid seed and can't stand for none.
    config.hasSeed = options.seed.has_value();
    config.seed = options.seed.value_or(0);
    config.dataDir = options.dataDir;
    config.assetsDir = assets;
    config.firstScene = options.scene;
    config.windowWidth = options.windowWidth;
    config.windowHeight = options.windowHeight;
    config.frameCap = options.frameCap;
    // A screenshot is of a frame number: the same run must give the same picture on any machine.
    config.fixedStep = !options.screenshot.empty();
    config.memoryPreferences = replays != nullptr;

    auto& app = engine::Application::Get();
    // Why the game cannot start; shown in a window when a player is there to read it.
    std::string startupFailure;
    try {
        app.Init(config);
    } catch (const engine::Error& e) {
        std::cerr << "driftrails: " << e.what() << "\n";
        // A script gets its exit code at once. For a player Init is tried again without a data
        // folder, so that a window can show why the game can't start: the text kept in
        // startupFailure later swaps the first scene for the failure scene.
        if (unattended) return 1;
        startupFailure = e.what();
        config.withoutDataDir = true;
        app.Init(config);
        engine::Log::Error(startupFailure);
    }
    engine::Log::Info("Content " + where + ": " + assets.string());

    // What the frame loop uses lives on the heap: in a browser the loop goes on after this function's
    // stack is given back to the page.
    auto script = std::make_unique<engine::ScriptedInput>();
    // The options count y from the top and the engine from the bottom: on a screen 960 high, a tap
    // at 100 from the top becomes 860.
    for (auto& t : options.taps)
        script->AddPress({t.frame, engine::Vector2{t.x, float(engine::Input::screenHeight()) - t.y}, 2});
    for (long frame : options.backPresses) script->AddKey({frame, engine::Key::Escape});
    std::unique_ptr<Autopilot> autopilot;
    if (options.autoplay) {
        autopilot = std::make_unique<Autopilot>(options.autoplaySkill, options.seed.value_or(0));
        script->SetPolicy([pilot = autopilot.get()](long frame, engine::Vector2& position) {
            return pilot->Decide(frame, position);
        });
    }
    if (!script->empty()) app.SetScriptedInput(script.get());
    auto summary = std::make_unique<RaceSummary>(options.seed.value_or(0));
    summary->writeLine = [](const std::string& line) { std::cout << line << std::endl; };
    std::unique_ptr<ReplayRecorder> recorder;
    std::unique_ptr<GhostRace> ghosts;
    int worstVerdict = 0;
    if (replays) {
        summary->writeLine = nullptr; // the session writes each replayed race's line, finished or not
        // Called with one replay's result. gc is null when the race could not be played, and then
        // only the error is printed, to stderr; otherwise the race's summary line comes first and
        // the verdict after it.
        replays->onVerdict = [&app, &worstVerdict, headless = options.headless, session = replays.get()](
                                 std::size_t i, const GameController* gc, const ReplayVerdict& v) {
            const Replay& r = *session->player(i).replay();
            if (gc) {
                const UserDataController* progress = gc->userData();
                float seconds = engine::Time::time() - float(gc->startPoint().clock.gameTime);
                bool advanced = progress && progress->currentTrack() > r.trackNum;
                std::cout << RaceSummary::FormatLine(*gc, int(i) + 1, seconds, advanced,
                                                     TryCatchPrefs::LastCommitSucceeded(), r.sessionSeed) << "\n"
                          << v.Line() << std::endl;
            } else {
                std::cerr << "driftrails: a replay could not be played: " << v.error << "\n";
            }
            int code = v.kind == ReplayVerdict::Kind::Match ? 0 : v.kind == ReplayVerdict::Kind::Mismatch ? 3 : 1;
            // 1 overrides the other codes, and otherwise the first code that is not 0 stays.
            // Verdicts 0, 3, 0 leave 3; verdicts 3, 1, 3 leave 1, because the last 3 finds
            // worstVerdict already set.
            if (code == 1 || worstVerdict == 0) worstVerdict = code;
            // Only a headless run is ended after the last replay; a window is left open.
            if (headless && i + 1 == session->size()) app.Quit();
        };
    } else {
        recorder = std::make_unique<ReplayRecorder>(options.seed.value_or(0), simulationId);
        RunSharing::Install(simulationId, app.persistentDataPath());
        // The store, the folder and the counter are captured by value, so they live on inside the
        // callback after this block is left; mutable lets count go up from one race to the next.
        recorder->onReplay = [store = ReplayStore(app.persistentDataPath()), dir = options.recordDir,
                              count = 0](const Replay& replay) mutable {
            std::string bytes = ReplayCodec::Encode(replay);
            store.Keep(replay, bytes);
            if (replay.outcome.finished) RunSharing::OnRunRecorded(bytes); // the result screen's COPY
            // Every finished daily attempt goes to the day's board, where the server plays it again.
            if (replay.dailyDay > 0)
                DailyBoard::OnAttemptRecorded(DailyChallenge::DateOf(replay.dailyDay - 1), replay.outcome.finished,
                                              std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                              replay.outcome.score);
            // The store above has its copy by now, whether or not --record was given; what follows
            // is the extra file in that folder.
            if (dir.empty()) return;
            fs::path path;
            // Looks for the first free number, so races recorded by earlier runs are not
            // overwritten. With race-001.drr and race-002.drr present the first race becomes
            // race-003.drr, and the next search starts at 4 because count is not reset.
            do {
                char name[32];
                std::snprintf(name, sizeof name, "race-%03d.drr", ++count);
                path = fs::path(dir) / name;
            } while (fs::exists(path));
            ReplayStore::WriteFile(path, bytes);
        };
        if (!options.headless) ghosts = std::make_unique<GhostRace>(app.persistentDataPath());
    }
    // An autopilot run without a frame count or a race count plays one race, reward and all.
    if (options.autoplay && options.frames < 0 && options.races == 0) options.races = 1;

    engine::DesktopServicesConfig services;
    services.dataDir = app.persistentDataPath();
    services.signedIn = options.signedIn;
    // Has to follow the line that may set options.races to 1, since Configure copies that number,
    // and to come before the lines below, which read servicesUrl and the leaderboard id back from
    // the merged configuration.
    GameConfig::Set(CommandLine::Configure(GameConfig::Get(), options));
    services.servicesUrl = GameConfig::Get().servicesUrl;
    services.leaderboardNames = {{GameConfig::Get().trackNumLeaderboardId, "TrackNum"}};
    engine::ParseRewardedVideoSetting(options.ads, services.ads);
    if (options.dailyDay) GameController::daily = DailyChallenge{*options.dailyDay, {}};
    if (options.dev) DevTools::SetEnabled(true);

    // The engine's types go before the game's: a type that inherits copies its base's fields when
    // it registers, so the base has to be there first.
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterUIComponents();
    engine::RegisterRenderSandboxScene();
    engine::RegisterSandboxComponents();
    RegisterGameComponents();
    PlayerNoticeScreen::Install();
    MissingContent::onReported().Subscribe(engine::Delegate<void(const std::string&)>(&OnMissingContent));
    if (!options.open.empty()) DevShortcuts::Install(options.open);
    if (options.headless) {
        engine::StartHeadlessRendering(app);
    } else if (!engine::StartDesktopRendering(app, options.windowWidth, options.windowHeight)) {
        return 1; // the reason is in the log
    } else {
        services.videoPresenter = std::make_unique<RewardedVideoWindowPresenter>(); // the full-screen countdown
    }
    // services is moved from here, so everything in it, the video presenter included, has to be
    // set above.
    engine::InstallDesktopServices(std::move(services));
    LeaderboardPanel::Install();
    // A simulated notch narrows the platform's safe area once the window has its size.
    if (!options.safeArea.empty())
        engine::Input::SetSafeArea(SafeAreaFromFullScreenSetter::Inset(engine::Input::safeArea(), insets));
    // Skipped when Init has already failed, so the first reason is the one shown. A script ends
    // here with 1; a player gets the reason in a window instead.
    if (startupFailure.empty() && !engine::SceneManager::SceneExists(config.firstScene)) {
        std::string reason = "The scene \"" + config.firstScene + "\" is not in the content at " + assets.string() +
                             (options.assetsDir.empty() ? "" : " (--assets)");
        engine::Log::Error(reason);
        std::cerr << "driftrails: " << reason << "\n";
        if (unattended) {
            app.Shutdown();
            return 1;
        }
        startupFailure = reason;
    }
    if (!startupFailure.empty()) {
        StartupFailureScene::Register(startupFailure);
        app.SetFirstScene(StartupFailureScene::SCENE_NAME);
    }
    // Asked for before the loop starts, because the picture is saved only after Run has returned.
    if (!options.screenshot.empty()) engine::RenderSystem::Get().SetKeepLastFrame(true);
    engine::StartAudio(app, options.headless);
    UISounds::Install();
    app.AddSystem(&engine::PhysicsSystem::Get());
    // After the 3D renderer, so the interface draws on top.
    auto ui = std::make_unique<engine::UISystem>();
    ui->SetRenderingEnabled(!options.headless);
    app.AddSystem(ui.get());
    app.AddSystem(summary.get());
    if (recorder) app.AddSystem(recorder.get());
    if (ghosts) app.AddSystem(ghosts.get());
    if (replays) replays->Install(app);

    FrameStatsFile stats;
    if (!options.statsFile.empty()) {
        if (!stats.Open(options.statsFile)) {
            std::cerr << "driftrails: cannot write the frame statistics " << options.statsFile << "\n";
            return 1;
        }
        app.SetFrameObserver([&stats](const engine::FrameTimes& t) { stats.Write(t); });
    }

    long frames = 0;
    try {
        frames = app.Run();
    } catch (...) {
        engine::LogCurrentException("Fatal: ");
        // Shutdown runs while the systems are still attached; they come off afterwards, before
        // their owners in this function are destroyed.
        app.Shutdown();
        app.RemoveSystem(ui.get());
        app.RemoveSystem(summary.get());
        if (recorder) app.RemoveSystem(recorder.get());
        if (ghosts) app.RemoveSystem(ghosts.get());
        if (replays) replays->Uninstall(app);
        app.SetScriptedInput(nullptr);
        engine::StopAudio(app);
        app.SetFrameObserver(nullptr);
        return 1;
    }
    // The application outlives this function and was handed plain pointers, while ui, summary and
    // the others die with it, so they are removed before any of the returns below.
    app.RemoveSystem(ui.get());
    app.RemoveSystem(summary.get());
    if (recorder) {
        recorder->Finish();
        app.RemoveSystem(recorder.get());
    }
    if (ghosts) app.RemoveSystem(ghosts.get());
    if (replays) replays->Uninstall(app);
    if (autopilot) app.SetScriptedInput(nullptr);
    engine::StopAudio(app);
    app.SetFrameObserver(nullptr);
    // The lines are buffered, so a full disk may show only when Close flushes them, and the run
    // then counts as failed.
    if (!options.statsFile.empty() && !stats.Close()) {
        std::cerr << "driftrails: cannot write the frame statistics " << options.statsFile << "\n";
        return 1;
    }
    if (!options.screenshot.empty() && !engine::RenderSystem::Get().SaveScreenshot(options.screenshot)) {
        std::cerr << "driftrails: cannot write the screenshot " << options.screenshot << "\n";
        return 1;
    }
    // The last frame's canvases are still there: the report reads them as the player saw them.
    if (!options.uiDump.empty() && !engine::UILayoutReport::Write(*ui, options.uiDump)) {
        std::cerr << "driftrails: cannot write the layout report " << options.uiDump << "\n";
        return 1;
    }
    std::fflush(stderr);
    // Comes before the replay verdicts: a run with missing content returns 1 even if its replays
    // matched, and also when a player was shown the message in a window.
    if (MissingContent::Reported()) return 1;
    if (replays) {
        // A window closed before the end is the player's choice; a headless run must reach it.
        if (!replays->done() && options.headless) {
            std::cerr << "driftrails: the game ended before its replays did\n";
            return 1;
        }
        return worstVerdict;
    }
    std::cout << "frames: " << frames << std::endl;
    // A script must not take a run whose progress never reached the disk for a good one.
    if (unattended && TryCatchPrefs::FailedCommits() > 0) {
        // One failed save is enough for a result of 1, even when a later one succeeded; the
        // message tells the two cases apart.
        std::cerr << "driftrails: progress could not be saved (" << TryCatchPrefs::FailedCommits()
                  << " failed saves" << (TryCatchPrefs::LastCommitSucceeded() ? ", the last one succeeded" : "")
                  << ")\n";
        return 1;
    }
    return 0;
}

} // namespace drift
