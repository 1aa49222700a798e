/*
 * Runs the state machine: it collects the states at Awake, enters the root, and moves to the start
 * state at Start. A change first shows the loading screen and, if the state needs another scene,
 * leaves the work to LoadSceneState, which asks for the change again once the scene is in.
 * Otherwise the stack is unwound to a common point and the new state is pushed there. The stack
 * has no container of its own: it is m_current and the chain of parents above it, so popups are
 * moved under the state they cover.
 */
#include "game/app/states/States.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/app/states/LoadSceneState.h"
#include "game/app/states/RootState.h"
#include "game/app/states/StatesStarter.h"
#include "game/services/ResHelper.h"
#include "game/util/Format.h"

namespace drift {

engine::Event<BaseState*> States::onEnterToNewState;
engine::Event<> States::onAboutToLoadLevel;

namespace {
// Clears the change flag however the step ends.
struct ChangingGuard {
    bool& flag;
    ~ChangingGuard() { flag = false; }
};

// Depth first, each object before its children, which also sets the order of m_stateOrder.
void CollectStates(engine::Transform* t, std::vector<BaseState*>& out) {
    for (auto* s : t->gameObject()->GetComponents<BaseState>()) out.push_back(s);
    for (engine::Transform* c : t->children()) CollectStates(c, out);
}
} // namespace

States& States::Instance() {
    if (!s_instance) throw engine::Error("States not found in scene!");
    return *s_instance;
}

void States::LogState(const BaseState* state, const std::string& message) {
    if (!isLogEnabled()) return;
    engine::Log::Info(Format("[States] \t{0}: {1}", message, state ? state->ToString() : std::string()));
}

void States::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    // The loading screen is made before Init and persists across scenes. If its template is
    // missing, only an error is logged, and showing or hiding it then does nothing.
    if (auto tmpl = ResHelper::Load<engine::Template>(loadingScreenPrefabPath)) {
        engine::GameObject* screen = tmpl->Instantiate(engine::Vector3{}, engine::Quaternion{});
        engine::DontDestroyOnLoad(screen);
        loadingScreenGO = screen;
    } else {
        engine::Log::Error(std::string("Loading screen template not found: ") + loadingScreenPrefabPath);
    }
    Init();
}

void States::Init() {
    // A second live machine is refused here, while a repeated call on the same one passes and
    // stops at m_inited.
    if (s_instance && s_instance.get() != this) throw engine::Error("States allready inited!");
    States* found = engine::World::Get().FindObjectOfType<States>();
    if (!found) throw engine::Error("States not found in scene!");
    s_instance = found;
    InitStates();
}

void States::InitStates() {
    if (m_inited) return;
    m_inited = true;
    m_root = nullptr;
    std::vector<BaseState*> all;
    CollectStates(transform(), all);
    for (BaseState* s : all)
        if (auto* r = dynamic_cast<RootState*>(s)) {
            m_root = r;
            break;
        }
    if (!m_root) throw engine::Error("Root not found in " + gameObject()->name());

    std::vector<BaseState*> tree;
    CollectStates(m_root->transform(), tree);
    for (BaseState* s : tree) {
        // Keyed by the object's actual type, so two tree states of one type could not be told
        // apart by a lookup.
        std::type_index type(typeid(*s));
        if (m_states.count(type))
            throw engine::Error("Dublicates states with Type: " + s->TypeName() +
                                ". Use State with parameters or Popup state.");
        m_states.emplace(type, s);
        m_stateOrder.push_back(s);
        // Switched off before OnInit, so initialization runs on a state that is not yet active.
        SetStateActive(s, false, false);
        s->OnInit();
    }

    engine::Transform* popups = transform()->Find("PopupStates");
    if (!popups) throw engine::Error("PopupStates child not found");
    m_popupRoot = popups->gameObject();
    // Popups are kept out of m_states, so a type lookup in the tree does not find them.
    // FindPopupState searches this list and returns the first match.
    m_popupStates.clear();
    CollectStates(popups, m_popupStates);
    // Popups rest under this inactive object and can show only after Push moves them out.
    popups->gameObject()->SetActive(false);
    for (BaseState* s : m_popupStates) {
        s->setIsPopupState(true);
        SetStateActive(s, false, false);
        s->OnInit();
    }

    MakeCurrent(m_root);
    EnterToState(m_root);
}

void States::OnEnable() { s_instance = this; }

void States::Start() { SetStartState(); }

void States::SetStartState() {
    // A name set in m_autoStartState wins over the scene's StatesStarter, which is then not looked
    // up at all.
    std::string name = m_autoStartState;
    if (name.empty()) {
        auto* starter = engine::World::Get().FindObjectOfType<StatesStarter>();
        if (!starter) throw engine::Error("Use StatesStarter for set Start state");
        name = starter->startStateType();
    }
    if (!name.empty()) {
        // If something has already moved the machine off the root, the start state is not applied,
        // but the pending name is still cleared.
        if (m_current == m_root) {
            if (isLogEnabled()) engine::Log::Info(Format("[States] Start state: {0}", name));
            ChangeState(name);
        }
        m_autoStartState.clear();
    }
}

void States::Update() {
    if (m_callOnUpdate && m_current) m_current->OnUpdate();
}

void States::FixedUpdate() {
    if (m_callOnUpdate && m_current) m_current->OnFixedUpdate();
}

void States::OnDestroy() {
    // Only the registered machine clears the reference, so destroying another one leaves it
    // intact.
    if (s_instance.get() == this) s_instance.reset();
}

void States::ShowLoadingScreen() {
    if (auto* go = loadingScreenGO.get()) go->SetActive(true);
}

void States::HideLoadingScreen() {
    if (s_instance)
        if (auto* go = s_instance->loadingScreenGO.get()) go->SetActive(false);
}

engine::GameObject* States::Spawn(const engine::Template& statesTemplate) {
    if (isInited()) return s_instance->gameObject();
    engine::GameObject* go = statesTemplate.Instantiate();
    std::string n = go->name();
    // Cuts the name at the first parenthesis: "States(Clone)" becomes "States".
    if (auto paren = n.find('('); paren != std::string::npos) go->setName(n.substr(0, paren));
    return go;
}

// Returns true when a scene load has taken over the change, and the caller must then stop. A state
// with no scene, or whose scene is already active, gives false, which is how the repeated change
// after a load gets through.
bool States::LoadStateScene(BaseState* state) {
    if (!state || state->stateScene().empty() || state->stateScene() == engine::SceneManager::activeSceneName())
        return false;
    State<LoadSceneState>()->LoadSceneAndSetState(state);
    return true;
}

void States::InitiateLevelLoading(const std::string& sceneName) {
    onAboutToLoadLevel.Raise();
    engine::SceneManager::LoadScene(sceneName);
}

std::shared_ptr<engine::AsyncOperation> States::InitiateLevelLoadingAsync(const std::string& sceneName) {
    onAboutToLoadLevel.Raise();
    return engine::SceneManager::LoadSceneAsync(sceneName);
}

BaseState* States::FindStateOrNull(std::type_index type) const {
    auto it = m_states.find(type);
    return it == m_states.end() ? nullptr : it->second;
}

BaseState* States::FindState(std::type_index type, const std::string& className) {
    if (BaseState* s = FindStateOrNull(type)) return s;
    state_changing = false;
    throw engine::Error("State < " + className + " > not found");
}

BaseState* States::FindPopupState(std::type_index type, const std::string& className) {
    for (BaseState* s : m_popupStates)
        if (std::type_index(typeid(*s)) == type) return s;
    throw engine::Error("Popup State < " + className + " > not found");
}

void States::VerifyNestedCall() {
    if (state_changing) throw engine::Error("Nested call in state changing!");
    state_changing = true;
}

// Searches the tree states only, by type name. An unknown name is logged and the current state
// stays.
void States::ChangeState(const std::string& typeName) {
    if (typeName.empty()) return;
    for (BaseState* s : m_stateOrder)
        if (s->TypeName() == typeName) {
            ChangeState(std::type_index(typeid(*s)), typeName);
            return;
        }
    engine::Log::Error(Format("[States] Type for state \"{0}\" not found!", typeName));
}

void States::ChangeState(std::type_index type, const std::string& className) {
    ShowLoadingScreen();
    BaseState* state = FindState(type, className);
    // Must come before the nesting check: loading pushes LoadSceneState, and PushState would throw
    // if the flag were already taken.
    if (LoadStateScene(state)) return;
    VerifyNestedCall();
    // Made only after the check has passed, so a refused nested call does not clear the outer
    // call's flag.
    ChangingGuard guard{state_changing};
    if (state == m_current) return;
    if (state->isPopupState()) throw engine::Error(state->ToString() + " is popup");
    if (!ChangeStackToState(state)) throw engine::Error("Cannot Change to " + state->ToString());
}

// Walks up from the current state to an anchor: either the target's parent or the target itself.
// With Root > A current and B another child of Root, the anchor is Root, so A is exited and B
// pushed. A target that is neither on the stack nor a direct child of a state on it gives false,
// with nothing changed.
bool States::ChangeStackToState(BaseState* state) {
    BaseState* anchor = nullptr;
    for (BaseState* s = m_current; s;) {
        if (state->transform()->parent() == s->transform()) {
            anchor = s;
            break;
        }
        BaseState* p = s->parent();
        if (p == state) {
            anchor = state;
            break;
        }
        s = p;
    }
    if (!anchor) return false;
    // Taken before the loop changes m_current. An anchor lower in the stack was already paused
    // when its child was pushed, so pausing it again would call OnPaused twice.
    bool anchorWasCurrent = anchor == m_current;
    while (m_current != anchor) FlushTopState();
    if (m_current != state) {
        Push(state, anchorWasCurrent);
    } else {
        MakeCurrent(state);
        state->OnResume();
    }
    return true;
}

// Removes the top state without resuming the one below. The caller either pushes another state
// there or makes it current and calls OnResume.
void States::FlushTopState() {
    BaseState* top = m_current;
    BaseState* below = top->parent(); // before a popup moves back under "PopupStates"
    top->OnExit();
    Untag(top);
    SetStateActive(top, false, false);
    if (top->isPopupState() && m_popupRoot) top->transform()->SetParent(m_popupRoot->transform(), false);
    m_current = below;
}

void States::Push(BaseState* state, bool pauseCurrent) {
    if (m_current && pauseCurrent) {
        m_current->OnPaused();
        Untag(m_current);
        // The object stays active because the new state sits beneath it in the hierarchy; only the
        // component stops.
        SetStateActive(m_current, true, false);
    }
    // Moving the popup under the current state makes that state its parent, which is what
    // FlushTopState later returns to.
    if (state->isPopupState() && m_current) state->transform()->SetParent(m_current->transform(), false);
    MakeCurrent(state);
    EnterToState(state);
}

void States::PushState(std::type_index type, const std::string& className) {
    VerifyNestedCall();
    ChangingGuard guard{state_changing};
    BaseState* state = FindPopupState(type, className);
    if (state == m_current) return;
    if (!state->isPopupState()) throw engine::Error(state->ToString() + " is not popup");
    Push(state, true);
}

void States::PopState() {
    VerifyNestedCall();
    ChangingGuard guard{state_changing};
    FlushTopState();
    if (m_current) {
        MakeCurrent(m_current);
        m_current->OnResume();
    }
}

// Exits and enters the current state again in place, with no scene load and no change to the
// stack. Gives false if the state is not the current one.
bool States::TryRestartState(std::type_index type, const std::string& className) {
    ShowLoadingScreen();
    BaseState* state = FindState(type, className);
    if (state != m_current) return false;
    state->OnExit();
    EnterToState(state);
    return true;
}

// Listeners are told after OnEnter has returned. During a change or push the flag is still set, so
// another change from OnEnter or a listener throws; StartState waits a frame for this reason.
void States::EnterToState(BaseState* state) {
    state->OnEnter();
    onEnterToNewState.Raise(state);
}

void States::MakeCurrent(BaseState* state) {
    // Set before activation, so code run by the activation already sees the new current state.
    m_current = state;
    SetStateActive(state, true, true);
    Tag(state);
}

void States::SetStateActive(BaseState* state, bool active, bool enabled) {
    state->gameObject()->SetActive(active);
    state->setEnabled(enabled);
}

void States::Tag(BaseState* state) {
    // Built from the untagged name, so tagging a state twice does not add the tag twice.
    std::string n = state->DisplayName();
    state->gameObject()->setName(n + CURRENT_TAGNAME);
}

void States::Untag(BaseState* state) { state->gameObject()->setName(state->DisplayName()); }

void States::Register() {
    engine::ComponentRegistry::Get()
        .Add<States>("States")
        .Field("m_debugLog", &States::m_debugLog)
        .Field("m_callOnUpdate", &States::m_callOnUpdate);
}

} // namespace drift
