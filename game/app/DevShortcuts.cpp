/*
 * Opens one chosen screen by itself after the main scene has loaded. Install notes the screen and
 * subscribes to scene loads; OnSceneLoaded starts a delayed TryOpen, which polls until the garage
 * is up and then opens the screen. `s_done` makes this happen once per Install, even when the
 * scene loads again.
 */
#include "game/app/DevShortcuts.h"

#include "engine/core/Delegate.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/app/states/ShopState.h"
#include "game/app/states/States.h"
#include "game/framework/DependencyInjector.h"
#include "game/framework/TimeHelper.h"
#include "game/race/GameController.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/BaseCanvas.h"
#include "game/ui/DrivingTuningPanel.h"
#include "game/ui/GUIManager.h"
#include "game/ui/SettingsPanel.h"

namespace drift {

namespace {

std::string s_screen;
bool s_done = false;

// The garage is up once the race controller has its player car.
bool GarageIsUp() {
    GameController* gc = GameController::Instance();
    return gc && gc->playerCar();
}

void TryOpen() {
    if (s_done) return;
    // Puts itself back on the timer every quarter second, with no limit on the tries.
    if (!GarageIsUp()) {
        TimeHelper::AddCallback(0.25f, &TryOpen);
        return;
    }
    // Set before anything is opened, so a scene loaded from here on does not start a second
    // opening, and a missing GUIManager is not tried again.
    s_done = true;
    engine::Log::Info("Developer shortcut: opening " + s_screen);
    // The shop is a state of the game, not a panel, so it needs no canvas from here.
    if (s_screen == "shop") {
        States::Change<ShopState>();
        return;
    }
    auto* gui = DI::DependencyInjector::Resolve<GUIManager>();
    if (!gui) return;
    if (!gui->GetAnyCanvasGO()) {
        // A garage without a screen root of its own still gets the panel on screen.
        engine::GameObject* root = engine::GameObject::Create("DevCanvas");
        root->setTag(GUIManager::MAIN_CANVAS_TAG);
        root->setLayer(engine::Layers::UI);
        root->AddComponent<engine::RectTransform>();
        root->AddComponent<engine::Canvas>()->sortingOrder = 50;
        auto* scaler = root->AddComponent<engine::CanvasScaler>();
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 1;
        root->AddComponent<BaseCanvas>();
    }
    if (s_screen == "settings") gui->Show<SettingsPanel>();
    else if (s_screen == "tuning") gui->Show<DrivingTuningPanel>();
}

void OnSceneLoaded(const std::string& scene) {
    if (scene == "Main" && !s_done) TimeHelper::AddCallback(0.5f, &TryOpen);
}

} // namespace

void DevShortcuts::Install(const std::string& screen) {
    if (screen != "shop" && screen != "settings" && screen != "tuning") return;
    s_screen = screen;
    s_done = false;
    engine::SceneManager::sceneLoaded.Subscribe(&OnSceneLoaded);
}

} // namespace drift
