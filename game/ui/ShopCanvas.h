#pragma once
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/ui/BaseCanvas.h"

namespace drift {

class DB;
class GDManager;
class SettingsManager;

// The shop scene's screen root: shows the shop panel and, once the showroom has placed its cars,
// hides the loading screen and tells whoever waits for the shop.
class ShopCanvas : public BaseCanvas {
public:
    DI::Dependency<GDManager> m_gdManager;
    DI::Dependency<DB> m_dbManager;
    DI::Dependency<SettingsManager> m_settingsManager;

    // Raised each time the shop finishes loading.
    static engine::Event<> onShopGUILoaded;
    // Run once at the next finished load, then forgotten.
    static void AddActionOnShopGUILoaded(engine::Action callback);
    static const std::vector<engine::Action>& callbackOnLoadShopGUI() { return s_callbackOnLoadShopGUI; }

    void Start() override;
    // Called by the showroom when every car stands in its place.
    void FinishLoadingCanvas();

    static void Register();

    DI_DECLARE_DEPENDENCIES();

private:
    engine::Task FinishLoading();

    static inline std::vector<engine::Action> s_callbackOnLoadShopGUI;
};

} // namespace drift
