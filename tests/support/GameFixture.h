#pragma once
// What the game keeps for the process (the service registry, the game's statics and events, and the
// platform services it installs), put back as a fresh process has it. Every game fixture starts and
// ends with it; a test that plays "the next launch" in one process calls it between the two.
#include "engine/platform/GameServices.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/PreferenceStorage.h"
#include "engine/platform/ReviewService.h"
#include "engine/platform/RewardedVideoService.h"
#include "game/cars/Car.h"
#include "game/cars/InputPanel.h"
#include "game/framework/DependencyInjector.h"
#include "game/framework/TimeHelper.h"
#include "game/progress/GPGSCloudSaver.h"
#include "game/progress/UserSaveDataManager.h"
#include "game/race/GameController.h"
#include "game/services/AdsManager.h"
#include "game/services/AssetBundlesLoader.h"
#include "game/services/GameConfig.h"
#include "game/services/LeaderboardHelper.h"
#include "game/ui/DebugLogManager.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/NewTrackReveal.h"
#include "game/util/MissingContent.h"
#include "game/util/PlayerNotices.h"
#include "support/WorldFixture.h"

// The engine's state first: objects still talk to the game's services while the world clears.
inline void ResetGameState() {
    ResetEngineState();
    drift::DI::DependencyInjector::ClearAll();
    drift::TimeHelper::ResetForTests();
    drift::GPGSCloudSaver::Instance().ResetForTests();
    drift::UserSaveDataManager::ResetForTests();
    drift::AssetBundlesLoader::ResetForTests();
    drift::PlayerNotices::ResetForTests();
    drift::LocalizationManager::ResetForTests();
    drift::AdsManager::ResetForTests();
    drift::LeaderboardHelper::ResetForTests();
    drift::MissingContent::ResetForTests();
    drift::NewTrackReveal::ResetForTests();
    drift::InputPanel::ResetStatics();
    drift::GameController::onDrivingTrickDone.Clear();
    drift::DebugLogManager::SetPressButtonAtFrame(-1);
    drift::Car::SetInMainState(false);
    drift::GameConfig::Reset();
    engine::PreferenceStorage::SetCurrent(nullptr);
    engine::GameServices::SetCurrent(nullptr);
    engine::Haptics::SetCurrent(nullptr);
    engine::RewardedVideoService::SetCurrent(nullptr);
    engine::ReviewService::SetCurrent(nullptr);
    engine::Time::setTimeScale(1);
}

// A clean game and engine for each test, and frames of exactly 1/60 s.
class GameFixture : public WorldFixture {
protected:
    void SetUp() override { ResetGameState(); }
    void TearDown() override { ResetGameState(); }
};
