/*
 * Panels live in one list in creation order, and a request first searches it by exact runtime type
 * before a template is loaded. A new panel goes under the scene's tagged main canvas, or under a
 * canvas owned by this object when its keepAcrossScenes flag is set. The main canvas is looked up
 * again after a scene load, and also on demand when the stored reference is empty. The back key is
 * polled in Update and offered to the panels one at a time. Awake fills m_gdManager, which the
 * money check reads.
 */
#include "game/ui/GUIManager.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Layers.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/services/AdsManager.h"
#include "game/services/ResHelper.h"
#include "game/ui/BaseCanvas.h"
#include "game/ui/BasePopupPanel.h"
#include "game/util/UtilsCommon.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(GUIManager, DI::Injectable, m_gdManager)

namespace {
using SceneHandler = engine::Delegate<void(const std::string&)>;
}

void GUIManager::Awake() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    engine::SceneManager::sceneLoaded.Subscribe(SceneHandler::Bind<&GUIManager::OnSceneLoaded>(this));
}

void GUIManager::OnDestroy() {
    // Bound from the same method and object as in Awake, so that Remove can match that
    // subscription.
    engine::SceneManager::sceneLoaded.Remove(SceneHandler::Bind<&GUIManager::OnSceneLoaded>(this));
}

void GUIManager::OnSceneLoaded(const std::string&) { UpdateMainContextGO(); }

void GUIManager::Update() {
    if (!engine::Input::GetButtonDown(CANCEL_BUTTON_NAME)) return;
    // On a phone the video's own screen has the back key; here it would claim the result screen's
    // plain reward (or close an offer) under a video that is still paying.
    if (AdsManager::IsVideoShowing()) return;
    // Creation order, latest first: one key press, at most one panel.
    auto panels = m_panelsInstances;
    // The walk uses a copy because a back handler may create or remove panels, and changing the
    // member vector would invalidate iterators into it. With A, B and C created in that order, C
    // is asked first, and B only if C returns false.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        BaseGUIPanel* panel = it->get();
        if (!panel || !panel->gameObject()->activeInHierarchy() || !panel->enabled()) continue;
        if (panel->ProcessGlobalBackButtonClick()) break;
    }
}

BaseGUIPanel* GUIManager::FindInstance(const std::type_info& type) const {
    // typeid on the dereferenced pointer gives the object's real class. The static_cast in
    // GetPanelFromInstances depends on this exact match.
    for (auto& r : m_panelsInstances)
        if (BaseGUIPanel* p = r.get(); p && typeid(*p) == type) return p;
    return nullptr;
}

BaseGUIPanel* GUIManager::LoadPanel(const std::string& className, BaseGUIPanel* (*getComponent)(engine::GameObject*)) {
    std::string path = std::string(GUI_PANELS_RESOURCES_PATH) + className;
    auto tmpl = ResHelper::Load<engine::Template>(path);
    if (!tmpl) {
        engine::Log::Error("Panel template not found: " + path);
        return nullptr;
    }
    engine::GameObject* copy = tmpl->Instantiate();
    if (engine::GameObject* canvas = GetAnyCanvasGO()) copy->transform()->SetParent(canvas->transform(), false);
    else engine::Log::Error("canvas == null!");
    // The callback carries the concrete class in from the template caller, so this body needs no
    // type parameter. If the component is missing, the copy is destroyed and null goes back;
    // GetPanel then stores nothing, and the next request tries the load again.
    BaseGUIPanel* panel = getComponent(copy);
    if (!panel) {
        engine::Log::Error("Panel template " + path + " has no " + className + " on its root");
        engine::Destroy(copy);
    } else if (panel->keepAcrossScenes) {
        // This second SetParent replaces the one above, so the panel does not go down with the
        // scene's own canvas.
        copy->transform()->SetParent(PersistentDialogCanvas()->transform(), false);
    }
    return panel;
}

engine::GameObject* GUIManager::PersistentDialogCanvas() {
    // Built on first use and then reused; an empty reference leads to a new one.
    if (engine::GameObject* c = m_dialogCanvas.get()) return c;
    // A child of this persistent object, so it outlives every scene load.
    auto* go = engine::GameObject::Create("DialogCanvas", transform());
    go->setLayer(engine::Layers::NameToLayer("UI"));
    go->AddComponent<engine::RectTransform>();
    go->AddComponent<engine::Canvas>()->sortingOrder = DIALOG_CANVAS_SORTING_ORDER;
    auto* scaler = go->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 1;
    m_dialogCanvas = go;
    return go;
}

void GUIManager::SetMainCanvas(BaseCanvas* baseCanvas) {
    if (!baseCanvas) return;
    engine::Canvas* c = baseCanvas->canvas.get();
    // Without a Canvas reference the BaseCanvas's own object serves as the parent for panels.
    m_mainCanvasGO = c ? c->gameObject() : baseCanvas->gameObject();
    m_mainCanvasScaler = baseCanvas->canvasScaler;
}

void GUIManager::RemoveInstance(BaseGUIPanel* panel) {
    // One pass drops the given panel and also the entries whose reference is no longer valid.
    std::erase_if(m_panelsInstances, [panel](const engine::Ref<BaseGUIPanel>& r) {
        return r.rawUnchecked() == panel || !r;
    });
}

engine::GameObject* GUIManager::GetAnyCanvasGO() {
    if (!m_mainCanvasGO) UpdateMainContextGO();
    return m_mainCanvasGO.get();
}

void GUIManager::UpdateMainContextGO() {
    // Each tagged canvas overwrites the one before, so with several the last found stays in use
    // and the error is logged. With none, the stored references are left as they were.
    int found = 0;
    for (BaseCanvas* c : engine::World::Get().FindObjectsOfType<BaseCanvas>()) {
        if (!c->gameObject()->CompareTag(MAIN_CANVAS_TAG)) continue;
        engine::Log::Info("Canvas founded: " + c->gameObject()->name());
        SetMainCanvas(c);
        ++found;
    }
    if (found > 1) engine::Log::Error("Founded more than 1 main canvases!!111");
}

// The scale the main canvas is drawn at: screen height / reference height on 9:16 and wider
// screens, the width's ratio on taller ones, where the canvas keeps its whole width on screen.
float GUIManager::GetCanvasScale() const {
    // Without a scaler the height alone decides: a screen 2400 high gives 2400 / 1920 = 1.25.
    if (auto* scaler = m_mainCanvasScaler.get()) return scaler->scaleFactor();
    return float(engine::Input::screenHeight()) / 1920.f;
}

void GUIManager::TryToSpendMoney(int cost, bool isSoftMoney, std::function<void()> onEnoughMoney,
                                 std::function<void()> onNotEnoughMoney) {
    // Missing progress counts as a balance of 0, so a positive cost is refused. A balance equal to
    // the cost is enough. With a cost of 500 and a balance of 320, the popup is told 180, the
    // missing part, before onNotEnoughMoney runs.
    UserDataController* progress = m_gdManager ? m_gdManager->userDataController() : nullptr;
    int balance = !progress ? 0 : isSoftMoney ? progress->softMoney() : progress->hardMoney();
    if (balance < cost) {
        if (auto* popup = GetPanel<BasePopupPanel>()) popup->ShowNotEnoughMoneyWarning(cost - balance, isSoftMoney, {}, {}, {});
        UtilsCommon::SafeCall(onNotEnoughMoney);
    } else {
        UtilsCommon::SafeCall(onEnoughMoney);
    }
}

void GUIManager::Register() { engine::ComponentRegistry::Get().Add<GUIManager>("GUIManager"); }

} // namespace drift
