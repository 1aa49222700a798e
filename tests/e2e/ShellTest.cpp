// The application shell end to end: the real program (GameMain, real scenes and assets) runs in a
// child process with scripted input, and the child reports what it saw when the run ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "game/app/GameMain.h"
#include "game/app/states/LoadSceneState.h"
#include "game/app/states/States.h"
#include "game/ui/BasePopupPanel.h"
#include "game/ui/GUIManager.h"
#include "game/ui/QuitPanel.h"
#include "game/ui/RewardedVideoWindowPresenter.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

using Report = std::map<std::string, std::string>;

struct Scenario {
    std::vector<std::string> args;
    std::string language = "en_US.UTF-8"; // the child's LANG
    bool windowed = false;                 // SDL's offscreen driver: real GL frames, no display
    std::vector<engine::ScriptedInput::KeyPress> keys;
    // Called every frame inside the child; true holds the pointer down at `pos`.
    std::function<bool(long frame, engine::Vector2& pos, Report& report)> policy;
};

struct Outcome {
    int exitCode = -1;
    Report report;
    std::string log;
};

drift::GUIManager* Manager() { return engine::World::Get().FindObjectOfType<drift::GUIManager>(); }

// The centre of a panel's widget on screen, in pixels.
engine::Vector2 CentreOf(engine::GameObject* root, const char* path) {
    engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
    auto* rt = t ? t->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) return {-1, -1};
    engine::Rect r = rt->screenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("driftrails-shell-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome Run(Scenario s) {
        std::vector<std::string> args = s.args;
        args.insert(args.end(), {"--data-dir", (dir / "data").string()});
        auto child = testsupport::RunInChild([&] {
            setenv("LANG", s.language.c_str(), 1);
            if (s.windowed) setenv("SDL_VIDEODRIVER", "offscreen", 1);
            unsetenv("LC_ALL");
            unsetenv("LC_MESSAGES");
            Report report;
            engine::ScriptedInput input;
            for (auto& k : s.keys) input.AddKey(k);
            if (s.policy)
                input.SetPolicy([&](long frame, engine::Vector2& pos) { return s.policy(frame, pos, report); });
            engine::Application::Get().SetScriptedInput(&input);
            int rc = drift::GameMain(args, DRIFTRAILS_EXE, DRIFT_SOURCE_ASSETS);
            // What the run ended in.
            if (drift::BaseState* st = drift::States::current()) report["state"] = st->TypeName();
            report["scene"] = engine::SceneManager::activeSceneName();
            if (drift::States::isInited()) {
                if (engine::GameObject* ls = drift::States::instance()->loadingScreenGO.get())
                    report["loadingScreen"] = ls->activeSelf() ? "shown" : "hidden";
                auto* loader = drift::States::State<drift::LoadSceneState>();
                report["loaderHasBar"] = loader && loader->m_progressBar ? "yes" : "no";
            }
            for (auto& [k, v] : report) testsupport::ReportToParent(k + "=" + v);
            return rc;
        }, {testsupport::Output::Discard});
        Outcome o;
        o.exitCode = child.exitCode;
        std::istringstream in(child.report);
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos) o.report[line.substr(0, eq)] = line.substr(eq + 1);
        std::ifstream log(dir / "data" / "driftrails.log");
        std::stringstream ss;
        ss << log.rdbuf();
        o.log = ss.str();
        return o;
    }

    fs::path dir;
};

TEST_F(ShellTest, BootsHeadlessIntoTheGarageStateWithMainLoaded) {
    Scenario s;
    s.args = {"--headless", "--frames", "400", "--seed", "5"};
    Outcome o = Run(s);
    ASSERT_EQ(o.exitCode, 0) << o.log;
    EXPECT_EQ(o.report["state"], "MainState");
    EXPECT_EQ(o.report["scene"], "Main");
    // The loading screen lives on; the race scene hid it once the ride was ready.
    EXPECT_EQ(o.report["loadingScreen"], "hidden");
    EXPECT_EQ(o.report["loaderHasBar"], "yes"); // the scene-loading state drives the screen's bar
    EXPECT_NE(o.log.find("Canvas founded: StartCanvas"), std::string::npos);
    EXPECT_EQ(o.log.find("canvas == null!"), std::string::npos);
}

// Escape opens the quit dialog on the start screen, Escape again closes it; "yes" quits through the
// normal quit path (components hear the quit, the preferences are committed).
TEST_F(ShellTest, BackKeyOnTheStartScreenOpensTheQuitDialogAndYesQuits) {
    Scenario s;
    s.args = {"--headless", "--frames", "400"};
    s.keys = {{30, engine::Key::Escape}, {34, engine::Key::Escape}, {38, engine::Key::Escape}};
    s.policy = [](long frame, engine::Vector2& pos, Report& report) {
        drift::GUIManager* m = Manager();
        if (!m) return false;
        if (frame == 29 || frame == 32 || frame == 36 || frame == 40)
            report["quitShownAt" + std::to_string(frame)] = m->IsActive<drift::QuitPanel>() ? "yes" : "no";
        if (frame >= 45 && frame <= 46) {
            auto* quit = m->GetPanelFromInstances<drift::QuitPanel>();
            pos = CentreOf(quit ? quit->gameObject() : nullptr, "Window/Buttons/Yes");
            report["lastFrame"] = std::to_string(frame);
            return true;
        }
        if (frame > 46) report["lastFrame"] = std::to_string(frame);
        return false;
    };
    Outcome o = Run(s);
    ASSERT_EQ(o.exitCode, 0) << o.log;
    EXPECT_EQ(o.report["quitShownAt29"], "no");
    EXPECT_EQ(o.report["quitShownAt32"], "yes");
    EXPECT_EQ(o.report["quitShownAt36"], "no");
    EXPECT_EQ(o.report["quitShownAt40"], "yes");
    // Released over "yes" at frame 47: the loop ends with that frame.
    EXPECT_EQ(o.report["lastFrame"], "47");
    EXPECT_EQ(o.report["state"], "StartState");
    EXPECT_NE(o.log.find("QuitPanel: quit"), std::string::npos) << o.log;
    // The progress save at quit ran; before the saved progress is loaded it must not overwrite it.
    EXPECT_NE(o.log.find("SaveUserDataLocalAndOnCloud skipped"), std::string::npos) << o.log;
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.sqlite3"));
}

// Pictures of the loading screen, a dialog preset, the quit dialog and the rewarded-video overlay in
// both languages, drawn by the windowed program. DRIFT_SHELL_SCREENSHOTS=<dir> keeps them for a look.
TEST_F(ShellTest, WindowedScreenshotsInEnglishAndRussian) {
    const char* keep = std::getenv("DRIFT_SHELL_SCREENSHOTS");
    fs::path out = keep && *keep ? fs::path(keep) : dir / "shots";
    fs::create_directories(out);
    struct Shot {
        const char* name;
        int frames;
        std::vector<engine::ScriptedInput::KeyPress> keys;
        std::function<void(drift::GUIManager&)> atFrame10;
    } shots[] = {
        {"loading", 60, {}, {}},
        {"popup", 40, {}, [](drift::GUIManager& m) {
             if (auto* p = m.GetPanel<drift::BasePopupPanel>()) p->ShowSaveOnCloudConfirmation({}, {});
         }},
        {"quit", 40, {{10, engine::Key::Escape}}, {}},
        {"video", 40, {}, [](drift::GUIManager&) {
             static drift::RewardedVideoWindowPresenter presenter;
             presenter.Begin(3, [](engine::RewardedVideoPresenter::Outcome) {});
         }},
    };
    for (const char* lang : {"en", "ru"}) {
        for (Shot& shot : shots) {
            fs::path png = out / (std::string(shot.name) + "_" + lang + ".png");
            Scenario s;
            s.windowed = true;
            s.language = std::string(lang) + (lang[0] == 'e' ? "_US.UTF-8" : "_RU.UTF-8");
            s.args = {"--frames", std::to_string(shot.frames), "--screenshot", png.string()};
            s.keys = shot.keys;
            auto action = shot.atFrame10;
            s.policy = [action](long frame, engine::Vector2&, Report&) {
                if (frame == 10 && action)
                    if (drift::GUIManager* m = Manager()) action(*m);
                return false;
            };
            Outcome o = Run(s);
            if (o.exitCode == 1 && o.log.find("Screenshot written") == std::string::npos)
                GTEST_SKIP() << "no GL context for a windowed run:\n" << o.log;
            ASSERT_EQ(o.exitCode, 0) << o.log;
            ASSERT_TRUE(fs::exists(png)) << png;
            EXPECT_GT(fs::file_size(png), 20000u) << png; // a flat or empty frame compresses to far less
        }
    }
    // The language reaches the pixels.
    for (const char* name : {"popup", "quit", "video"}) {
        std::ifstream en(out / (std::string(name) + "_en.png"), std::ios::binary), ru(out / (std::string(name) + "_ru.png"), std::ios::binary);
        std::string a((std::istreambuf_iterator<char>(en)), {}), b((std::istreambuf_iterator<char>(ru)), {});
        EXPECT_NE(a, b) << name;
    }
}

} // namespace
