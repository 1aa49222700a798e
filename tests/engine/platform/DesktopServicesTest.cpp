// The platform services are chosen in one place at start-up, each configured by its constructor.
#include "engine/platform/DesktopServices.h"

#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/platform/GameServicesDesktop.h"
#include "engine/platform/HapticsDesktop.h"
#include "engine/platform/ReviewServiceDesktop.h"

namespace {

// Never calls the Finished callback, so no video could complete through it. That is enough here,
// because the test shows no video and the config only needs a presenter to own.
class NoVideo : public engine::RewardedVideoPresenter {
public:
    void Begin(float, Finished) override {}
    void Tick() override {}
};

// The current services are static state shared by the whole process. Setting null is what makes
// each Current() throw again, so this runs first to give a known start and last so that nothing
// installed here stays behind.
void ClearServices() {
    engine::GameServices::SetCurrent(nullptr);
    engine::RewardedVideoService::SetCurrent(nullptr);
    engine::ReviewService::SetCurrent(nullptr);
    engine::Haptics::SetCurrent(nullptr);
}

TEST(DesktopServicesTest, NothingIsCurrentBeforeStartUpAndInstallingSetsEachConfigured) {
    ClearServices();
    EXPECT_THROW(engine::GameServices::Current(), engine::Error);
    EXPECT_THROW(engine::RewardedVideoService::Current(), engine::Error);
    EXPECT_THROW(engine::ReviewService::Current(), engine::Error);
    EXPECT_THROW(engine::Haptics::Current(), engine::Error);

    engine::DesktopServicesConfig config;
    config.signedIn = true;
    config.ads = engine::RewardedVideoSetting::Fail;
    config.videoPresenter = std::make_unique<NoVideo>();
    // The config must be moved, since it owns the presenter through a unique_ptr.
    engine::InstallDesktopServices(std::move(config));

    // Casting the address yields null for another type instead of throwing, so the ASSERT can stop
    // before the pointer is used.
    auto* games = dynamic_cast<engine::GameServicesDesktop*>(&engine::GameServices::Current());
    ASSERT_NE(games, nullptr);
    EXPECT_TRUE(games->signedInSetting());
    auto* videos = dynamic_cast<engine::RewardedVideoServiceDesktop*>(&engine::RewardedVideoService::Current());
    ASSERT_NE(videos, nullptr);
    EXPECT_EQ(videos->availabilitySetting(), engine::RewardedVideoSetting::Fail);
    EXPECT_NE(dynamic_cast<engine::ReviewServiceDesktop*>(&engine::ReviewService::Current()), nullptr);
    EXPECT_NE(dynamic_cast<engine::HapticsDesktop*>(&engine::Haptics::Current()), nullptr);
    ClearServices();
}

} // namespace
