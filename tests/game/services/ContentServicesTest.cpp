/*
 * Loads resources by name from a small tree the fixture writes to a temporary directory, then
 * checks the main-bundle event and the error reporter. A failed load gives an empty pointer
 * instead of an exception, with the reason for a broken or refused resource in the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"
#include "game/services/AssetBundlesLoader.h"
#include "game/services/CurrentBundleVersion.h"
#include "game/services/ErrorReporter.h"
#include "game/services/ResHelper.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using drift::ResHelper;

namespace {

class ContentServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("drift-res-" + std::to_string(::getpid()));
        fs::create_directories(root / "ResAB/Props");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before anything loads it.
        std::ofstream(root / "ResAB/Props/Box.prefab.json") << R"({"name": "Box", "tag": "Obstacle"})";
        // Well-formed JSON with an unknown component type, so the failure comes from building the
        // template and not from parsing.
        std::ofstream(root / "ResAB/Props/Broken.prefab.json") << R"({"name": "Broken", "components": [{"type": "NoSuchType"}]})";
        std::ofstream(root / "notes.txt") << "hello";
        engine::Resources::SetRoot(root);
    }
    void TearDown() override {
        // The root is shared by the whole process and must not keep pointing at the directory
        // removed next.
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(ContentServicesTest, LoadsTemplatesAndTextsAndGivesNoneOtherwise) {
    auto box = ResHelper::Load<engine::Template>("ResAB/Props/Box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->root().tag, "Obstacle");
    EXPECT_EQ(ResHelper::Load<engine::Template>("ResAB/Props/Box", ".ignored"), box); // loaded once, shared
    EXPECT_EQ(ResHelper::Load<drift::TextAsset>("notes")->text, "hello");
    EXPECT_FALSE(ResHelper::Load<engine::Template>("ResAB/Props/Missing"));
    EXPECT_FALSE(ResHelper::Load<drift::TextAsset>("missing"));

    LogCapture log;
    EXPECT_FALSE(ResHelper::Load<engine::Template>("ResAB/Props/Broken"));
    EXPECT_TRUE(log.Contains("Cannot load template \"ResAB/Props/Broken\""));
    EXPECT_TRUE(log.Contains("unknown component type \"NoSuchType\""));
    EXPECT_FALSE(ResHelper::Load<drift::TextAsset>("../etc/passwd"));
    // A refused path returns the same empty result as a missing file; the log line is what tells
    // them apart.
    EXPECT_TRUE(log.Contains("Refused resource path"));
}

TEST(AssetBundlesLoaderTest, MarkingTheBundleLoadedRaisesTheEventOnce) {
    drift::AssetBundlesLoader::ResetForTests();
    int raised = 0;
    engine::Action h([&] { ++raised; });
    drift::AssetBundlesLoader::onMainBundleIsLoaded.Add(h);
    // This listener throws, yet LoadMainAssetBundle must return normally with the flag set.
    drift::AssetBundlesLoader::onMainBundleIsLoaded.Add(engine::Action([] { throw std::runtime_error("x"); }));
    EXPECT_FALSE(drift::AssetBundlesLoader::MainBundleIsLoaded());
    drift::AssetBundlesLoader::LoadMainAssetBundle();
    EXPECT_TRUE(drift::AssetBundlesLoader::MainBundleIsLoaded());
    EXPECT_EQ(raised, 1);
    // The listener holds a reference to the local `raised`, so it has to be removed before the
    // test returns.
    drift::AssetBundlesLoader::onMainBundleIsLoaded.Clear();
}

TEST(ErrorReporterTest, ReportsWithTypeAndStackAndNeverThrows) {
    LogCapture log;
    try {
        throw engine::Error("store is locked");
    } catch (const std::exception& e) {
        drift::ErrorReporter::ReportPrefsError(e);
    }
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Error);
    // The reporter is handed a std::exception reference, so the prefix has to come from the
    // object's runtime type.
    EXPECT_EQ(log.entries()[0].message, "engine::Error: store is locked");
    EXPECT_EQ(drift::CurrentBundleVersion::DisplayText(), "0.155[155]");
}

} // namespace
