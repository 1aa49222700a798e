// The shop played as a player would, in the real program (headless, real scenes and content): a
// returning player at track 6 with 700 gems and 2 watched videos opens the shop, swipes with the
// scroll bar, unlocks, paints and drives a car; the save record after the run says what stuck.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/platform/SqlitePreferenceStorage.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* RECORD_KEY = "user_saved_data";

// Screen points of the 540x960 window (from the top-left) on the shop's layout.
struct Point {
    int x, y;
};
// The scroll bar's track: a press jumps the handle so that car k of 9 is under it.
Point BarFor(int car) { return {int(80 + 380 * (0.08 + 0.84 * car / 8.0)), 605}; }
constexpr Point GEMS_BUTTON{150, 877}, ADS_BUTTON{390, 877}, PLAY_BUTTON{270, 877};
// The swatch of colour id c (twelve in a row).
Point Swatch(int colorId) { return {int(55.5 + 39 * (colorId - 1)), 785}; }

class ShopFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("driftrails-shop-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // A first launch writes the record, which is then edited as a longer career would have it.
        ASSERT_EQ(Run("--frames 300").exitCode, 0);
        json r = Record();
        r["currentTrack"] = 6;
        r["hardMoney"] = 700;
        r["watchedAdForCars"] = 2;
        for (auto& c : r["carsUnlockedColors"])
            if (c["carId"] == 3) c["unlockedColors"].push_back(5);
        engine::SqlitePreferenceStorage prefs(dir);
        prefs.SetString(RECORD_KEY, r.dump());
        prefs.Save();
    }
    void TearDown() override { fs::remove_all(dir); }

    testsupport::ChildResult Run(const std::string& args) {
        return testsupport::RunShell(std::string(DRIFTRAILS_EXE) + " --headless --seed 3 --data-dir " + dir.string() + " " + args +
                          " 2>&1");
    }
    static std::string Tap(long frame, Point p) {
        return " --tap " + std::to_string(frame) + ":" + std::to_string(p.x) + "," + std::to_string(p.y);
    }
    json Record() {
        engine::SqlitePreferenceStorage prefs(dir);
        return json::parse(prefs.GetString(RECORD_KEY));
    }
    fs::path dir;
};

TEST_F(ShopFlowTest, UnlockPaintAndDriveTheThirdCar) {
    // Car 2 (600 gems, level 5), then its owned colour 5, then drive it.
    auto r = Run("--frames 900 --open shop" + Tap(450, BarFor(2)) + Tap(560, GEMS_BUTTON) + Tap(600, Swatch(5)) +
                 Tap(640, PLAY_BUTTON));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Shop shown"), std::string::npos);
    json rec = Record();
    EXPECT_EQ(rec["hardMoney"], 100);
    EXPECT_EQ(rec["unlockedCars"], json::array({1, 3}));
    EXPECT_EQ(rec["LastSelectedCarId"], 3);
    EXPECT_EQ(rec["lastSelectedCarColors"], json::parse(R"([{"carId":3,"colorId":5}])"));
    // Back in the garage after play.
    EXPECT_NE(r.out.rfind("ENTER: MainState"), std::string::npos);
    EXPECT_GT(r.out.rfind("ENTER: MainState"), r.out.find("ENTER: ShopState"));
}

TEST_F(ShopFlowTest, TooFewGemsChangeNothingAndAVideoCountsForEveryCar) {
    // One gem short of car 2's 600.
    json rec = Record();
    rec["hardMoney"] = 599;
    {
        engine::SqlitePreferenceStorage prefs(dir);
        prefs.SetString(RECORD_KEY, rec.dump());
        prefs.Save();
    }
    // Gems on car 2 (600): refused. A video on car 2 (6 needed) is the third: car 1 (3) unlocks.
    auto r = Run("--frames 1300 --ads ready --open shop" + Tap(450, BarFor(2)) + Tap(560, GEMS_BUTTON) +
                 Tap(600, ADS_BUTTON) + Tap(1250, PLAY_BUTTON));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    rec = Record();
    EXPECT_EQ(rec["hardMoney"], 599);
    EXPECT_EQ(rec["watchedAdForCars"], 3);
    EXPECT_EQ(rec["unlockedCars"], json::array({1, 2}));
    EXPECT_EQ(rec["LastSelectedCarId"], 1) << "play on a locked car keeps the selection";
}

int Offers(const std::string& out) {
    int n = 0;
    for (size_t at = out.find("Starter car offered on track 6"); at != std::string::npos;
         at = out.find("Starter car offered on track 6", at + 1))
        ++n;
    return n;
}

// The offer's memory belongs to one garage scene: each new garage of track 6 (back from the shop, or
// after a lost race) offers the car again, while it stays locked.
TEST_F(ShopFlowTest, EachNewGarageOfTheTrackOffersTheStarterCarAgain) {
    // The garage of track 6 offers the car; the shop, then play, brings the garage back on track 6.
    auto r = Run("--frames 900 --open shop" + Tap(560, PLAY_BUTTON));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_GE(r.out.rfind("ENTER: MainState"), r.out.find("ENTER: ShopState")) << r.out;
    EXPECT_EQ(Offers(r.out), 2) << r.out;
}

TEST_F(ShopFlowTest, ALostRaceBringsTheStarterCarOfferBack) {
    // A weak autopilot without gems or videos loses its first race on track 6 (seed 3) and is offered
    // the car again in the next garage, still on track 6.
    json rec = Record();
    rec["hardMoney"] = 0;
    {
        engine::SqlitePreferenceStorage prefs(dir);
        prefs.SetString(RECORD_KEY, rec.dump());
        prefs.Save();
    }
    auto r = Run("--autoplay --autoplay-skill 0 --ads none --races 2 --seed 3");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    size_t first = r.out.find("{\"race\":1,\"track\":6,");
    ASSERT_NE(first, std::string::npos) << r.out;
    ASSERT_EQ(r.out.substr(first, r.out.find('\n', first) - first).find("\"advanced\":true"), std::string::npos)
        << "the first race was won: " << r.out;
    EXPECT_EQ(Offers(r.out), 2) << r.out;
}

// The shop drawn offscreen: the showroom shows the car under the scroll bar in its paint, and the
// panel its buttons. Pixels are read from the screenshot at points of the layout.
TEST_F(ShopFlowTest, TheShowroomDrawsTheChosenCarInItsPaint) {
    fs::path shot = dir / "shop.png";
    auto r = testsupport::RunShell("SDL_VIDEODRIVER=offscreen " + std::string(DRIFTRAILS_EXE) + " --seed 3 --data-dir " +
                        dir.string() + " --frames 620 --open shop" + Tap(450, BarFor(2)) + " --screenshot " +
                        shot.string() + " 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(px);
    auto at = [&](int x, int y) {
        const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Kestrel's default paint is blue: its body fills the middle of the stage.
    int blue = 0;
    for (int y = 330; y < 440; y += 4)
        for (int x = 150; x < 390; x += 4)
            if (auto c = at(x, y); c[2] > 150 && c[2] > c[0] + 80 && c[1] < 140) ++blue;
    EXPECT_GT(blue, 300) << "no blue car in the showroom";
    auto gems = at(110, 877), ads = at(470, 877);
    EXPECT_TRUE(gems[0] > 200 && gems[1] > 150 && gems[2] < 120) << "the gems button is gold";
    EXPECT_TRUE(ads[2] > 200 && ads[0] < 120) << "the videos button is blue";
    stbi_image_free(px);
}

// The settings dialog, switched as a player would, and a second launch that reads what was kept.
TEST_F(ShopFlowTest, SettingsSurviveARelaunch) {
    constexpr Point QUALITY{380, 297}, VIBRATION{380, 382}, SOUND{380, 467}, GHOSTS{380, 552}, LANGUAGE{380, 637},
                    OK{270, 750};
    auto r = Run("--frames 600 --open settings" + Tap(440, QUALITY) + Tap(450, VIBRATION) + Tap(460, SOUND) +
                 Tap(465, GHOSTS) + Tap(470, LANGUAGE) + Tap(490, OK));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    r = Run("--frames 200");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Startup language: Russian (stored 30"), std::string::npos) << r.out;
    json rec = Record();
    EXPECT_EQ(rec["userSettings"]["IsLowQuality"], true);
    EXPECT_EQ(rec["userSettings"]["VibrateOn"], false);
    engine::SqlitePreferenceStorage prefs(dir);
    EXPECT_FLOAT_EQ(prefs.GetFloat("soundVolume", -1), 0.f);
    EXPECT_EQ(prefs.GetInt("autoSelectLanguage", -1), 0);
    EXPECT_EQ(prefs.GetInt("ghostsOn", -1), 0);
}

} // namespace
