#pragma once
#include <gtest/gtest.h>
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/platform/GameServicesDesktop.h"
#include "engine/platform/SqlitePreferenceStorage.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/framework/DependencyInjector.h"
#include "game/framework/TimeHelper.h"
#include "game/progress/GPGSCloudSaver.h"
#include "game/progress/GPGSManager.h"
#include "game/progress/UserDataController.h"
#include "game/progress/UserSaveDataManager.h"
#include "game/services/AssetBundlesLoader.h"
#include "game/util/PlayerNotices.h"
#include "support/GameFixture.h"

namespace progress_test {

namespace fs = std::filesystem;

struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("progress-test") {}
};

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
inline fs::path CloudFile(const fs::path& dataDir) { return dataDir / "cloud" / "UserSaveData.sav"; }

// The game's start-up on a data directory with the real engine, design data and SQLite store: the
// persistent managers, then the save system's local-or-cloud decision, then the chosen record applied.
// Each Boot is one run of the program; a second Boot on the same directory is the next launch.
class ProgressFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    }

    // The world as the first scene leaves it: timer service, game-services wrapper, services hub.
    drift::GDManager* Boot(const fs::path& dataDir, bool signedIn) {
        ResetGameState();
        engine::PreferenceStorage::SetCurrent(std::make_unique<engine::SqlitePreferenceStorage>(dataDir));
        engine::GameServices::SetCurrent(std::make_unique<engine::GameServicesDesktop>(dataDir, signedIn));
        auto* root = engine::GameObject::Create("Managers");
        root->AddComponent<drift::TimeHelper>();
        root->AddComponent<drift::GPGSManager>();
        gd = root->AddComponent<drift::GDManager>();
        Frames(1);
        return gd;
    }

    // What the start state does: initialise the save system, wait for it, apply the record.
    drift::UserDataController* StartSaveSystem() {
        drift::UserSaveDataManager::Initialize();
        auto* provider = drift::UserSaveDataManager::GetUserSaveDataProvider();
        for (int i = 0; i < 600 && !provider->initialized(); ++i) Frames(1);
        EXPECT_TRUE(provider->initialized()) << "the save provider never finished";
        gd->userDataController()->LoadSavedUserData(provider->GetUserSavedData());
        Frames(6); // let cloud writes started by the decision land
        return gd->userDataController();
    }

    drift::UserDataController* Launch(const fs::path& dataDir, bool signedIn) {
        Boot(dataDir, signedIn);
        return StartSaveSystem();
    }

    const drift::JSONDataHolder& Design() { return *gd->m_db->dataHolder(); }

    // The stored local record, read from a separate connection to the file.
    static std::string StoredRecordText(const fs::path& dataDir) {
        engine::SqlitePreferenceStorage store(dataDir);
        return store.GetString("user_saved_data");
    }
    static bool HasStoredRecord(const fs::path& dataDir) {
        engine::SqlitePreferenceStorage store(dataDir);
        return store.HasKey("user_saved_data");
    }

    drift::GDManager* gd = nullptr;
};

} // namespace progress_test
