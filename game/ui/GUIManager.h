#pragma once
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/framework/DependencyInjector.h"
#include "game/ui/BaseGUIPanel.h"

namespace engine {
class CanvasScaler;
class GameObject;
} // namespace engine

namespace drift {

class BaseCanvas;
class GDManager;

// Creates panels from their templates on demand, keeps them in creation order, shows, hides and
// brings them to the front, and gives the back key to the latest created visible panel that wants
// it. One persistent scene object, found through the dependency injector.
class GUIManager : public engine::Component, public DI::Injectable {
public:
    static constexpr const char* GUI_PANELS_RESOURCES_PATH = "ResAB/GUI/Panels/";
    static constexpr const char* CANCEL_BUTTON_NAME = "Cancel";
    static constexpr const char* MAIN_CANVAS_TAG = "MAIN_CANVAS";
    // Above the loading screen, below the rewarded video.
    static constexpr int DIALOG_CANVAS_SORTING_ORDER = 300;

    DI::Dependency<GDManager> m_gdManager;
    DI_DECLARE_DEPENDENCIES();

    engine::GameObject* mainCanvasGO() const { return m_mainCanvasGO.get(); }
    engine::CanvasScaler* mainCanvasScaler() const { return m_mainCanvasScaler.get(); }
    const std::vector<engine::Ref<BaseGUIPanel>>& panelsInstances() const { return m_panelsInstances; }

    // The panel, created if needed, in front of its siblings and shown.
    template <class T> T* Show() {
        T* panel = GetPanel<T>();
        if (!panel) return nullptr;
        panel->transform()->SetAsLastSibling();
        panel->Show();
        return panel;
    }
    // The panel, created if needed, as it is.
    template <class T> T* GetPanel() {
        if (T* panel = GetPanelFromInstances<T>()) return panel;
        T* panel = LoadFromResources<T>();
        if (panel) m_panelsInstances.push_back(panel);
        return panel;
    }
    template <class T> T* Hide() {
        T* panel = GetPanelFromInstances<T>();
        if (panel) panel->Hide();
        return panel;
    }
    template <class T> bool IsActive() {
        T* panel = GetPanelFromInstances<T>();
        return panel && panel->gameObject()->activeInHierarchy();
    }
    template <class T> void BringToFront() {
        if (T* panel = GetPanelFromInstances<T>()) panel->transform()->SetAsLastSibling();
    }
    // The created panel of exactly class T (a subclass does not count); never creates one.
    template <class T> T* GetPanelFromInstances() const {
        return static_cast<T*>(FindInstance(typeid(T)));
    }
    // A new panel from "ResAB/GUI/Panels/<class name>", under the main screen root.
    template <class T> T* LoadFromResources() {
        return dynamic_cast<T*>(LoadPanel(PanelName<T>(), [](engine::GameObject* go) -> BaseGUIPanel* {
            return go->GetComponent<T>();
        }));
    }

    void SetMainCanvas(BaseCanvas* baseCanvas);
    void RemoveInstance(BaseGUIPanel* panel);
    engine::GameObject* GetAnyCanvasGO();
    void UpdateMainContextGO();
    float GetCanvasScale() const;

    // Checks the player's coins (isSoftMoney) or gems against cost; does not take the money.
    void TryToSpendMoney(int cost, bool isSoftMoney, std::function<void()> onEnoughMoney,
                         std::function<void()> onNotEnoughMoney);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Register();

private:
    template <class T> static std::string PanelName() { return DI::ShortTypeName(DI::DemangledName(typeid(T))); }
    BaseGUIPanel* FindInstance(const std::type_info& type) const;
    BaseGUIPanel* LoadPanel(const std::string& className, BaseGUIPanel* (*getComponent)(engine::GameObject*));
    void OnSceneLoaded(const std::string& scene);
    engine::GameObject* PersistentDialogCanvas();

    std::vector<engine::Ref<BaseGUIPanel>> m_panelsInstances;
    engine::Ref<engine::GameObject> m_mainCanvasGO;
    engine::Ref<engine::CanvasScaler> m_mainCanvasScaler;
    engine::Ref<engine::GameObject> m_dialogCanvas;
};

} // namespace drift
