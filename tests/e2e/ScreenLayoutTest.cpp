// Every screen on every phone shape, read from the program's own layout report (--ui-dump): each
// reachable button and each text inside the safe area, no two reachable buttons on top of each
// other, and the buttons a screen is for still reachable (not covered by another panel).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One parameter set of the suite. The strings go as they are into the shell command and the folder
// name, and `safeArea` is dereferenced to see whether it is empty, so "no notch" has to be "" and
// not null.
struct Shape {
    const char* window;
    const char* safeArea; // simulated notch insets, or empty
    const char* language;
};

// gtest finds this by argument lookup and prints the failing parameter with it, e.g. "390x844
// notch 47,34 en_US.UTF-8".
std::ostream& operator<<(std::ostream& o, const Shape& s) {
    return o << s.window << (*s.safeArea ? std::string(" notch ") + s.safeArea : "") << " " << s.language;
}

struct Box {
    double x, y, w, h;
};
// Expects an array of at least four numbers in the order x, y, width, height.
Box BoxOf(const json& r) { return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()}; }

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back.
std::string Leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class ScreenLayoutTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        // Process id, seed and shape together keep shapes tested in parallel processes out of each
        // other's saves.
        dir = fs::temp_directory_path() / ("driftrails-layout-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                           std::string(GetParam().window) + GetParam().language + GetParam().safeArea);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One run from the saves in `data` (copied first when `from` is given); the report it wrote.
    json Dump(const std::string& name, const std::string& args, const std::string& data, const std::string& from = {}) {
        // The copy leaves `from` untouched, so several runs can start from the same saves. Without
        // an overwrite option it throws on files that already exist, so each call needs a `data`
        // name of its own.
        if (!from.empty()) fs::copy(dir / from, dir / data, fs::copy_options::recursive);
        const Shape& s = GetParam();
        fs::path report = dir / (name + ".json");
        // LC_ALL would win over LANG, so it is emptied for the child. stderr is joined to stdout
        // so that the failure message below shows both.
        std::string cmd = std::string("LANG=") + s.language + " LC_ALL= " + DRIFTRAILS_EXE +
                          " --headless --seed 5 --window " + s.window + (*s.safeArea ? std::string(" --safe-area ") + s.safeArea : "") +
                          " --data-dir " + (dir / data).string() + " --ui-dump " + report.string() + " " + args + " 2>&1";
        testsupport::ChildResult r = testsupport::RunShell(cmd);
        // Only the last 3000 characters are shown; a shorter log is printed whole.
        EXPECT_EQ(r.exitCode, 0) << name << ":\n" << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        std::ifstream in(report);
        // With exceptions off, a missing or broken report parses to a discarded value, which is
        // not an object and fails the next check.
        json j = json::parse(in, nullptr, false);
        EXPECT_TRUE(j.is_object()) << name << ": no layout report";
        // After a failed run the caller still gets the keys it indexes, so the test carries on and
        // reports the expected buttons as unreachable instead of throwing.
        return j.is_object() ? j : json::object({{"window", {0, 0}}, {"safeArea", {0, 0, 0, 0}}, {"elements", json::array()}});
    }

    // The checks every screen must pass; `expected` are buttons that must be reachable on it.
    void CheckScreen(const std::string& name, const json& d, const std::vector<std::string>& expected) {
        SCOPED_TRACE(name);
        Box safe = BoxOf(d["safeArea"]);
        constexpr double SLACK = 0.5; // the report rounds to a tenth of a pixel
        std::vector<std::pair<std::string, Box>> buttons;
        std::set<std::string> reachable;
        for (const json& e : d["elements"]) {
            Box b = BoxOf(e["rect"]);
            std::string path = e["path"];
            EXPECT_TRUE(b.x >= safe.x - SLACK && b.y >= safe.y - SLACK && b.x + b.w <= safe.x + safe.w + SLACK &&
                        b.y + b.h <= safe.y + safe.h + SLACK)
                << e["kind"] << " " << path << " \"" << e["text"].get<std::string>() << "\" at " << e["rect"]
                << " leaves the safe area " << d["safeArea"];
            // Texts stop at the safe area check: a label normally lies on its own button and would
            // count as an overlap.
            if (e["kind"] == "button") {
                buttons.emplace_back(path, b);
                // Expected buttons are named by their last path part, while `buttons` keeps full
                // paths to tell namesakes apart in messages.
                reachable.insert(Leaf(path));
            }
        }
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const Box &a = buttons[i].second, &b = buttons[j].second;
                // Width of the shared strip, negative when the boxes are apart: spans 10..110 and
                // 100..200 give 110 - 100 = 10. Both directions must exceed the slack, so buttons
                // that merely touch pass.
                double ox = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
                double oy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
                EXPECT_FALSE(ox > SLACK && oy > SLACK) << buttons[i].first << " overlaps " << buttons[j].first;
            }
        for (const std::string& b : expected) EXPECT_TRUE(reachable.count(b)) << b << " is not reachable";
    }

    // Aims at the centre of the first button with that name: a rect of 20,700,101,40 at frame 310
    // gives " --tap 310:70,720". The position comes from an earlier run, so it holds only if the
    // later run shows the same layout at that frame.
    static std::string TapAt(long frame, const json& report, const std::string& button) {
        for (const json& e : report["elements"])
            if (e["kind"] == "button" && Leaf(e["path"]) == button) {
                Box b = BoxOf(e["rect"]);
                return " --tap " + std::to_string(frame) + ":" + std::to_string(int(b.x + b.w / 2)) + "," +
                       std::to_string(int(b.y + b.h / 2));
            }
        // The empty result lets the next run go ahead without the tap.
        ADD_FAILURE() << "no " << button << " to press";
        return {};
    }

    // Matches anywhere in the path, so a parent's name counts too.
    static bool HasText(const json& report, const std::string& pathPart) {
        for (const json& e : report["elements"])
            if (e["kind"] == "text" && e["path"].get<std::string>().find(pathPart) != std::string::npos) return true;
        return false;
    }

    fs::path dir;
};

// Runs build on each other: reports supply tap positions for later runs, and the "accepted" saves
// are the starting point of those after the garage.
TEST_P(ScreenLayoutTest, EveryScreenFitsTheSafeArea) {
    CheckScreen("loading", Dump("loading", "--frames 60", "loading"), {});
    json privacy = Dump("privacy", "--frames 300", "first");
    CheckScreen("first launch, privacy dialog", privacy, {"AcceptButton", "QuitButton", "TermsButton", "PolicyButton"});
    // Starts from an empty folder again, so the dialog is back when the tap comes at frame 310,
    // shortly after the 300 frames of the report that located the button.
    json garage = Dump("garage", "--frames 420" + TapAt(310, privacy, "AcceptButton"), "accepted");
    CheckScreen("garage", garage,
                {"SettingsButton", "EngineUpgrade", "WheelsUpgrade", "TurboUpgrade", "ShopButton", "RanksButton",
                 "HoldToRideButton"});
    CheckScreen("shop", Dump("shop", "--frames 700 --open shop", "shop", "accepted"), {"Back", "PreviousCar", "NextCar", "Play"});
    CheckScreen("settings", Dump("settings", "--frames 700 --open settings", "settings", "accepted"), {"Ok"});
    CheckScreen("tuning", Dump("tuning", "--frames 700 --open tuning", "tuning", "accepted"), {"Close"});
    // The log console run below needs this report, as it looks up LogsButton there.
    json dev = Dump("dev", "--frames 420 --dev", "dev", "accepted");
    CheckScreen("garage with the developer buttons", dev, {"LogsButton", "TuningButton", "SettingsButton", "HoldToRideButton"});
    CheckScreen("log console", Dump("logs", "--frames 520 --dev" + TapAt(430, dev, "LogsButton"), "logs", "accepted"),
                {"CloseButton"});
    CheckScreen("popup: ranks signed out", Dump("popup", "--frames 520" + TapAt(430, garage, "RanksButton"), "popup", "accepted"),
                {"GreenButton(Clone)"});
    // Moments of the seed-5 race when a trick message is up.
    bool tricks = false;
    // Outlives the loop because the report of frame 1700 later locates PauseButton.
    json race;
    for (int frame : {1300, 1700}) {
        race = Dump("race", "--autoplay --frames " + std::to_string(frame), "race" + std::to_string(frame), "accepted");
        CheckScreen("race at frame " + std::to_string(frame), race, {"PauseButton"});
        // One of the two moments showing the text is enough.
        tricks = tricks || HasText(race, "TrickText");
    }
    EXPECT_TRUE(tricks) << "no trick message was on screen: the moments need choosing again";
    // A race ridden off by hand and paused, then the back key on the pause panel.
    std::string paused = "--frames 700" + TapAt(300, garage, "HoldToRideButton") + TapAt(600, race, "PauseButton");
    CheckScreen("pause", Dump("pause", paused, "pause", "accepted"), {"ResumeButton", "GarageButton"});
    // Same taps as the pause run; the back key at 640 follows the pause tap at 600.
    CheckScreen("quit dialog over the pause", Dump("quit", paused + " --back 640", "quit", "accepted"), {"Yes", "No"});
    CheckScreen("result", Dump("result", "--autoplay --frames 2420", "result", "accepted"), {"ClaimButton", "VideoButton"});
}

INSTANTIATE_TEST_SUITE_P(PhoneShapes, ScreenLayoutTest,
                         ::testing::Values(Shape{"360x800", "", "en_US.UTF-8"}, Shape{"390x844", "", "en_US.UTF-8"},
                                           Shape{"412x915", "", "en_US.UTF-8"}, Shape{"540x960", "", "en_US.UTF-8"},
                                           Shape{"768x1024", "", "en_US.UTF-8"}, Shape{"1080x2400", "", "en_US.UTF-8"},
                                           Shape{"360x800", "", "ru_RU.UTF-8"}, Shape{"768x1024", "", "ru_RU.UTF-8"},
                                           Shape{"390x844", "47,34", "en_US.UTF-8"},
                                           Shape{"1080x2400", "110,80,0,0", "ru_RU.UTF-8"}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // Test names must be unique and free of dots and dashes, hence the
                             // two-letter language; "_notch" separates 390x844_en from
                             // 390x844_en_notch.
                             std::string n = std::string(info.param.window) + "_" + std::string(info.param.language).substr(0, 2) +
                                             (*info.param.safeArea ? "_notch" : "");
                             return n;
                         });

} // namespace
