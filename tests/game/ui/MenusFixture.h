#pragma once
// The GUI world plus what the shop, settings and tuning screens lean on: the timer service, the
// services hub with the real design data and a default progress, a save provider that counts saves
// and a rewarded-video service the test drives.
#include <memory>

#include "engine/physics/PhysicsComponents.h"
#include "engine/platform/RewardedVideoService.h"
#include "engine/platform/RewardedVideoServiceManual.h"
#include "engine/render/RenderStartup.h"
#include "game/design_data/GDManager.h"
#include "game/framework/TimeHelper.h"
#include "game/progress/IUserSavedDataProvider.h"
#include "game/progress/UserDataController.h"
#include "game/progress/UserSaveDataManager.h"
#include "game/services/AdsManager.h"
#include "support/LogCapture.h"
#include "GUIFixture.h"

class CountingSaveProvider : public drift::IUserSavedDataProvider {
public:
    // Counts local saves alone; a cloud save replaces last without raising it.
    int saves = 0;
    // Null until something is saved, from either path, so GetUserSavedData has nothing to return
    // at first.
    drift::UserDataSaveHolderPtr last;
    drift::UserDataSaveHolderPtr GetUserSavedData() const override { return last; }
    void Initialize() override {}
    engine::Event<bool>& onInitializationFinished() override { return m_finished; }
    bool initialized() const override { return true; }
    void SaveUserSavedDataOnCloud(drift::UserDataSaveHolderPtr record) override { last = record; }
    void SetLocalSavedData(drift::UserDataSaveHolderPtr record) override {
        ++saves;
        last = record;
    }

private:
    engine::Event<bool> m_finished;
};

class MenusFixture : public GUIFixture {
protected:
    void SetUp() override {
        GUIFixture::SetUp();
        static bool once = [] {
            engine::RegisterPhysicsComponents();
            engine::RegisterRenderComponents();
            return true;
        }();
        (void)once;
        auto service = std::make_unique<engine::RewardedVideoServiceManual>();
        ads = service.get();
        engine::RewardedVideoService::SetCurrent(std::move(service));
        saves = std::make_shared<CountingSaveProvider>();
        drift::UserSaveDataManager::userSaveDataProvider = saves;

        auto* managers = engine::GameObject::Create("Managers");
        managers->AddComponent<drift::TimeHelper>();
        managers->AddComponent<drift::AdsManager>();
        gd = managers->AddComponent<drift::GDManager>();
        // The registry remembers searches that found nothing: start it afresh once the hub exists.
        drift::DI::DependencyInjector::ClearAll();
        drift::DI::DependencyInjector::MakeDependenciesInjected(manager);
        gd->InitIfNeed();
        progress()->LoadSavedUserData(nullptr);
        progress()->setCurrentTrack(1);
        Frames(1);
    }
    void TearDown() override {
        GUIFixture::TearDown();
    }

    drift::UserDataController* progress() const { return gd->userDataController(); }

    drift::GDManager* gd = nullptr;
    engine::RewardedVideoServiceManual* ads = nullptr;
    std::shared_ptr<CountingSaveProvider> saves;
};
