/*
 * Declares the state machine's static entry points and the instance methods that do their work.
 * Change, Push, Pop and TryRestart forward to the one registered machine and throw if there is
 * none, while instance, isInited, isLogEnabled and current can be called at any time. States are
 * looked up by exact runtime type, so a type names at most one state in the tree.
 */
#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/app/states/BaseState.h"

namespace engine {
class GameObject;
class Template;
} // namespace engine

namespace drift {

class RootState;

// The application's state machine: a tree of state objects under one persistent object, the
// current state and its ancestors forming the stack, popup states pushed on top, and the
// full-screen loading screen shown at every change.
class States : public engine::Component {
public:
    static void Register();
    static constexpr const char* loadingScreenPrefabPath = "GUI/LoadingScreens/LoadingScreenCanvas";
    static constexpr const char* CURRENT_TAGNAME = " <Current>";

    bool m_debugLog = false;
    // When off, the current state gets neither OnUpdate nor OnFixedUpdate, while changes still
    // work.
    bool m_callOnUpdate = true;
    engine::Ref<engine::GameObject> loadingScreenGO;

    static States* instance() { return s_instance.get(); }
    static bool isInited() { return static_cast<bool>(s_instance); }
    static bool isLogEnabled() { return s_instance && s_instance->m_debugLog; }
    static BaseState* current() { return s_instance ? s_instance->m_current : nullptr; }

    template <class T> static void Change() { Instance().ChangeState(std::type_index(typeid(T)), ShortName<T>()); }
    // Uses the pointed-to object's runtime type, so a BaseState pointer is enough. The state must
    // not be null.
    static void Change(BaseState* state) { Instance().ChangeState(std::type_index(typeid(*state)), state->TypeName()); }
    template <class T> static void Push() { Instance().PushState(std::type_index(typeid(T)), ShortName<T>()); }
    static void Pop() { Instance().PopState(); }
    template <class T> static bool TryRestart() {
        return Instance().TryRestartState(std::type_index(typeid(T)), ShortName<T>());
    }
    // Looks in the tree first, then among the popups, and throws if neither has it. The match is
    // on the exact type, which makes the cast valid; a state of a class derived from T is not
    // found.
    template <class T> static T* State() {
        States& s = Instance();
        if (BaseState* st = s.FindStateOrNull(typeid(T))) return static_cast<T*>(st);
        return static_cast<T*>(s.FindPopupState(typeid(T), ShortName<T>()));
    }

    static void HideLoadingScreen();
    static engine::GameObject* Spawn(const engine::Template& statesTemplate);
    static bool LoadStateScene(BaseState* state);
    static void InitiateLevelLoading(const std::string& sceneName);
    static std::shared_ptr<engine::AsyncOperation> InitiateLevelLoadingAsync(const std::string& sceneName);
    static void LogState(const BaseState* state, const std::string& message);

    // Static, so a name can be set before a machine exists. SetStartState uses it once and clears
    // it.
    static inline std::string m_autoStartState;
    // Raised after the state's OnEnter, including for the root at initialization and for a
    // restart.
    static engine::Event<BaseState*> onEnterToNewState;
    // Raised just before a load is requested from the scene manager, while the old scene is still
    // active.
    static engine::Event<> onAboutToLoadLevel;

    void Init();
    void ChangeState(std::type_index type, const std::string& className);
    void ChangeState(const std::string& typeName);
    void PushState(std::type_index type, const std::string& className);
    void PopState();
    bool TryRestartState(std::type_index type, const std::string& className);
    BaseState* FindState(std::type_index type, const std::string& className);
    BaseState* FindPopupState(std::type_index type, const std::string& className);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    const std::vector<BaseState*>& popupStates() const { return m_popupStates; }

private:
    static States& Instance();
    template <class T> static std::string ShortName() {
        return DI::ShortTypeName(DI::DemangledName(typeid(T)));
    }
    BaseState* FindStateOrNull(std::type_index type) const;
    void InitStates();
    void SetStartState();
    bool ChangeStackToState(BaseState* state);
    void Push(BaseState* state, bool pauseCurrent);
    void FlushTopState();
    void EnterToState(BaseState* state);
    void VerifyNestedCall();
    void MakeCurrent(BaseState* state);
    void ShowLoadingScreen();
    static void SetStateActive(BaseState* state, bool active, bool enabled);
    static void Tag(BaseState* state);
    static void Untag(BaseState* state);

    static inline engine::Ref<States> s_instance;

    engine::Ref<engine::GameObject> m_popupRoot;
    RootState* m_root = nullptr;
    // Top of the stack; the states below it are reached through parent().
    BaseState* m_current = nullptr;
    std::unordered_map<std::type_index, BaseState*> m_states;
    std::vector<BaseState*> m_stateOrder; // registration order, for lookups by name
    std::vector<BaseState*> m_popupStates;
    bool m_inited = false;
    // True while a change, push or pop is under way; a second one started meanwhile throws.
    bool state_changing = false;
};

} // namespace drift
