// No two texts on screen ever cover each other during a race, trick messages included: the real
// program plays a race (the autopilot, headless) and reports its layout (--ui-dump) at a frame every
// quarter of a second from the start to the result screen (the garage's dialogs are
// screens of their own), in English and in Russian.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Box {
    double x, y, w, h;
};

std::string Parent(const std::string& path) { return path.substr(0, path.rfind('/')); }

struct RaceRun {
    const char* language;
    int seed;
};

class RaceTextOverlapTest : public ::testing::TestWithParam<RaceRun> {};

TEST_P(RaceTextOverlapTest, NoTwoTextsOverlapAtAnyFrameOfARace) {
    const RaceRun& run = GetParam();
    fs::path dir = fs::temp_directory_path() /
                   ("driftrails-overlap-" + std::to_string(::getpid()) + "-" + run.language + std::to_string(run.seed));
    fs::remove_all(dir);
    fs::create_directories(dir);
    int frames = 0, racingFrames = 0, tricksSeen = 0;
    // A new player's first race: it starts near frame 450 and is over, its result claimed, by 2500.
    for (int frame = 450; frame <= 2500; frame += 15) {
        fs::path report = dir / "ui.json";
        std::string cmd = std::string("LANG=") + run.language + " LC_ALL= " + DRIFTRAILS_EXE +
                          " --headless --autoplay --seed " + std::to_string(run.seed) + " --frames " +
                          std::to_string(frame) + " --data-dir " + (dir / "data").string() + " --ui-dump " +
                          report.string() + " 2>&1";
        fs::remove_all(dir / "data");
        testsupport::ChildResult r = testsupport::RunShell(cmd);
        ASSERT_EQ(r.exitCode, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        std::ifstream in(report);
        json d = json::parse(in, nullptr, false);
        ASSERT_TRUE(d.is_object()) << "no layout report at frame " << frame;
        ++frames;
        struct Shown {
            std::string path, text;
            Box box;
        };
        std::vector<Shown> texts;
        bool racing = false, result = false, covered = false;
        for (const json& e : d["elements"]) {
            std::string path = e["path"];
            if (path.find("PauseButton") != std::string::npos) racing = true;
            if (path.find("RaceFinishedPanel") != std::string::npos) result = true;
            // Screens under the loading cover are not on show.
            if (path.rfind("LoadingScreenCanvas", 0) == 0) covered = true;
            if (e["kind"] != "text") continue;
            std::string text = e["text"];
            if (text.empty()) continue;
            if (path.find("TrickText") != std::string::npos) ++tricksSeen;
            const json& r = e["rect"];
            texts.push_back({path, text, {r[0], r[1], r[2], r[3]}});
        }
        racingFrames += racing;
        if (!(racing || result) || covered) continue; // the garage before or after the race
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b) {
                // A message and its own drop shadow are one text.
                if (Parent(texts[a].path) == Parent(texts[b].path)) continue;
                const Box &p = texts[a].box, &q = texts[b].box;
                constexpr double SLACK = 0.5; // the report rounds to a tenth of a pixel
                bool apart = p.x + p.w <= q.x + SLACK || q.x + q.w <= p.x + SLACK || p.y + p.h <= q.y + SLACK ||
                             q.y + q.h <= p.y + SLACK;
                EXPECT_TRUE(apart) << "frame " << frame << ": \"" << texts[a].text << "\" (" << texts[a].path
                                   << ") covers \"" << texts[b].text << "\" (" << texts[b].path << ")";
            }
    }
    fs::remove_all(dir);
    EXPECT_GT(racingFrames, frames / 2) << "most frames should be of the race itself";
    EXPECT_GT(tricksSeen, 0) << "no trick message was on screen at any sampled frame";
}

INSTANTIATE_TEST_SUITE_P(Languages, RaceTextOverlapTest,
                         ::testing::Values(RaceRun{"en_US.UTF-8", 1}, RaceRun{"ru_RU.UTF-8", 3}),
                         [](const auto& info) { return std::string(info.param.language).substr(0, 2); });

} // namespace
