/*
 * Opens the shop panel and ends the loading sequence. FinishLoadingCanvas starts a task that waits
 * for the next frame, hides the loading screen, logs the time since the shop was entered, raises
 * onShopGUILoaded and then runs the queued one-time callbacks. The event and the queue are static,
 * so code can sign up before a canvas exists.
 */
#include "game/ui/ShopCanvas.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/app/states/ShopState.h"
#include "game/app/states/States.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/progress/SettingsManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/ShopPanel.h"
#include "game/util/Format.h"
#include "game/util/UtilsCommon.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(ShopCanvas, BaseCanvas, m_gdManager, m_dbManager, m_settingsManager)

engine::Event<> ShopCanvas::onShopGUILoaded;

void ShopCanvas::AddActionOnShopGUILoaded(engine::Action callback) {
    // Empty actions are dropped here and never reach the queue.
    if (callback) s_callbackOnLoadShopGUI.push_back(std::move(callback));
}

void ShopCanvas::Start() {
    if (m_guiManager) m_guiManager->Show<ShopPanel>();
}

void ShopCanvas::FinishLoadingCanvas() { StartTask(FinishLoading()); }

engine::Task ShopCanvas::FinishLoading() {
    co_await engine::NextFrame{};
    States::HideLoadingScreen();
    if (ShopState* state = States::isInited() ? States::State<ShopState>() : nullptr)
        engine::Log::Info(Format("Shop shown {0:f3} s after entering the shop",
                                 engine::Time::realtimeAsDouble() - state->enteredAt()));
    onShopGUILoaded.Raise();
    // Taken first: a callback may queue one for the next visit.
    std::vector<engine::Action> once;
    // The swap also protects the loop: pushing into the vector being walked could reallocate it.
    once.swap(s_callbackOnLoadShopGUI);
    for (auto& callback : once) UtilsCommon::SafeCall(callback);
}

void ShopCanvas::Register() { engine::ComponentRegistry::Get().Add<ShopCanvas>("ShopCanvas").Inherit("BaseCanvas"); }

} // namespace drift
