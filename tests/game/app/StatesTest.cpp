/*
 * Exercises a state machine whose states are components on a tree of objects, where the nesting of
 * objects decides which changes are allowed. Each test spawns the machine from a template, drives
 * it through the static States functions and compares the recorded hook calls in order. States
 * with a scene are reached through a loading popup over several frames; the others change at once.
 * The call log and the start-state name are global, so SetUp clears both before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/core/Error.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameComponents.h"
#include "game/app/states/LoadSceneState.h"
#include "game/app/states/LoadingProgressBar.h"
#include "game/app/states/RootState.h"
#include "game/app/states/States.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using drift::BaseState;
using drift::States;

namespace {

// Shared by all recording states, so the order of entries shows the order of hooks across states.
// Tests clear it after their preparation to look at one step alone.
std::vector<std::string> g_calls;

// A state that records its hooks as "Name.Hook".
class RecordingState : public BaseState {
public:
    void OnInit() override { g_calls.push_back(DisplayName() + ".Init"); }
    void OnEnter() override {
        BaseState::OnEnter();
        g_calls.push_back(DisplayName() + ".Enter");
        // Asks for another change while the one that entered this state is still running, which is
        // how the nested-change test provokes the error.
        if (changeOnEnter) States::Change(changeOnEnter);
    }
    void OnExit() override {
        BaseState::OnExit();
        g_calls.push_back(DisplayName() + ".Exit");
    }
    void OnPaused() override {
        BaseState::OnPaused();
        g_calls.push_back(DisplayName() + ".Paused");
    }
    void OnResume() override {
        BaseState::OnResume();
        g_calls.push_back(DisplayName() + ".Resume");
    }
    BaseState* changeOnEnter = nullptr;
};
// Separate empty types are needed because the machine finds states by type and refuses two states
// of the same one.
class StateA : public RecordingState {};
class StateA1 : public RecordingState {};
class StateB : public RecordingState {};
class StateC : public RecordingState {};
class StateD : public RecordingState {};
class PopupP : public RecordingState {};

// A1 sits inside A and so can be entered only while A is on the stack. Objects under PopupStates
// are popups, pushed over a state instead of changed to. C and D name a scene, so changing to them
// goes through the Loader popup.
const char* kStatesTemplate = R"({
  "name": "States",
  "components": [{"type": "States", "m_debugLog": true}],
  "children": [
    {"name": "Root", "components": [{"type": "RootState"}], "children": [
      {"name": "A", "components": [{"type": "StateA"}], "children": [
        {"name": "A1", "components": [{"type": "StateA1"}]}
      ]},
      {"name": "B", "components": [{"type": "StateB"}]},
      {"name": "C", "components": [{"type": "StateC", "m_stateScene": "SceneC"}]},
      {"name": "D", "components": [{"type": "StateD", "m_stateScene": "SceneD"}]}
    ]},
    {"name": "PopupStates", "children": [
      {"name": "Popup", "components": [{"type": "PopupP"}]},
      {"name": "Loader", "components": [{"type": "LoadSceneState", "m_asyncLoad": true}]}
    ]}
  ]
})";

class StatesTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        drift::RegisterGameComponents();
        auto& r = engine::ComponentRegistry::Get();
        // Inheriting the BaseState registration lets the template set base fields such as
        // m_stateScene on these types.
        r.Add<StateA>("StateA").Inherit("BaseState");
        r.Add<StateA1>("StateA1").Inherit("BaseState");
        r.Add<StateB>("StateB").Inherit("BaseState");
        r.Add<StateC>("StateC").Inherit("BaseState");
        r.Add<StateD>("StateD").Inherit("BaseState");
        r.Add<PopupP>("PopupP").Inherit("BaseState");
        // The process id keeps test processes running at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("drift-states-" + std::to_string(::getpid()));
        fs::create_directories(root / "GUI/LoadingScreens");
        // A bare object is enough for the loading screen: the tests look only at whether it is
        // active.
        std::ofstream(root / "GUI/LoadingScreens/LoadingScreenCanvas.prefab.json") << R"({"name": "LoadingScreenCanvas"})";
        engine::Resources::SetRoot(root);
        for (const char* scene : {"SceneC", "SceneD"})
            engine::SceneManager::RegisterScene(scene, [] {});
        g_calls.clear();
        States::m_autoStartState.clear();
    }
    void TearDown() override {
        // The world is torn down first, then the resource root goes back to the real assets, and
        // only then is the folder deleted, so the root never points at a removed folder.
        GameFixture::TearDown();
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        fs::remove_all(root);
    }
    // Builds the machine from a template text (the States object's Awake initialises it).
    void Spawn(const std::string& text = kStatesTemplate) {
        auto t = engine::Template::Parse(text, "Test/States", "States.prefab.json");
        States::Spawn(*t);
    }
    bool LoadingScreenShown() { return States::instance()->loadingScreenGO->activeSelf(); }

    fs::path root;
};

TEST_F(StatesTest, InitialisesTheTreeThenPopupsAndEntersTheRoot) {
    LogCapture log;
    Spawn();
    // Parents come before their children and popups come last. The root and the loader are
    // initialised too, but they do not record.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Init", "A1.Init", "B.Init", "C.Init", "D.Init", "Popup.Init"}));
    ASSERT_TRUE(States::isInited());
    EXPECT_TRUE(dynamic_cast<drift::RootState*>(States::current()));
    EXPECT_EQ(States::current()->gameObject()->name(), "Root <Current>");
    EXPECT_EQ(States::instance()->gameObject()->name(), "States");
    EXPECT_TRUE(log.Contains("[States] \tENTER: Root (RootState)"));
    EXPECT_TRUE(States::State<PopupP>()->isPopupState());
    EXPECT_FALSE(States::State<StateA>()->gameObject()->activeSelf());
}

TEST_F(StatesTest, TheStartStateIsEnteredAtTheFirstFrameWithTheRootPaused) {
    // Has to be set before Spawn; the state itself is entered one frame later, so clearing the log
    // after Spawn drops just the Init calls.
    States::m_autoStartState = "StateA";
    Spawn();
    g_calls.clear();
    Frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Enter"}));
    auto* rootState = States::State<drift::RootState>();
    EXPECT_TRUE(rootState->gameObject()->activeSelf());
    // A paused state has its component disabled while its object stays active, because the states
    // below it are child objects and would be switched off along with it.
    EXPECT_FALSE(rootState->enabled());
    EXPECT_EQ(rootState->gameObject()->name(), "Root");
    EXPECT_TRUE(States::State<StateA>()->isCurrent());
}

TEST_F(StatesTest, ChangingBetweenSiblingsAncestorsAndChildren) {
    Spawn();
    States::Change<StateA>();
    g_calls.clear();
    States::Change<StateB>(); // sibling: A exits, B enters, the root is not resumed
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Exit", "B.Enter"}));

    g_calls.clear();
    States::Change<StateB>(); // already current: nothing
    EXPECT_TRUE(g_calls.empty());

    // A1 is a child of A, which is not on the stack: refused, and the guard is released.
    try {
        States::Change<StateA1>();
        FAIL();
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot Change to A1 (StateA1)");
    }
    // B was still current after the refusal, so this is an ordinary sibling change. It would fail
    // if the refused call had left the machine marked as busy.
    States::Change<StateA>();
    States::Change<StateA1>(); // a child of the current state pauses it
    EXPECT_TRUE(States::State<StateA>()->gameObject()->activeSelf());
    EXPECT_FALSE(States::State<StateA>()->enabled());
    g_calls.clear();
    States::Change<StateA>(); // back to an ancestor: the child exits, the ancestor resumes
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A1.Exit", "A.Resume"}));
    EXPECT_EQ(States::current()->gameObject()->name(), "A <Current>");
}

TEST_F(StatesTest, PopupsSitUnderTheStateTheyCoverAndGoBackWhenPopped) {
    Spawn();
    States::Change<StateB>();
    g_calls.clear();
    States::Push<PopupP>();
    auto* popup = States::State<PopupP>();
    // Pushing moves the popup's object beneath the covered state, and popping returns it to
    // PopupStates. Change refuses a popup type even when it is not on the stack.
    EXPECT_EQ(popup->parent(), States::State<StateB>());
    EXPECT_TRUE(popup->gameObject()->activeInHierarchy());
    States::Pop();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B.Paused", "Popup.Enter", "Popup.Exit", "B.Resume"}));
    EXPECT_EQ(popup->transform()->parent()->gameObject()->name(), "PopupStates");
    EXPECT_THROW(States::Change<PopupP>(), engine::Error); // " is popup"
}

TEST_F(StatesTest, NestedChangesFailAndRestartOnlyRestartsTheCurrentState) {
    Spawn();
    States::State<StateA>()->gameObject(); // exists
    static_cast<RecordingState*>(States::State<StateA>())->changeOnEnter = States::State<StateB>();
    LogCapture log;
    // The error from the inner change travels out through A's OnEnter and the outer call. A has
    // already been logged as entered and stays current, which the restart below relies on.
    EXPECT_THROW(States::Change<StateA>(), engine::Error);
    EXPECT_TRUE(log.Contains("[States] \tENTER: A (StateA)"));
    // Without this the restart would enter A, ask for B again and throw.
    static_cast<RecordingState*>(States::State<StateA>())->changeOnEnter = nullptr;

    // Hidden first, so that the check below shows that TryRestart brings the loading screen up
    // even when it returns false because B is not current.
    States::HideLoadingScreen();
    EXPECT_FALSE(States::TryRestart<StateB>());
    EXPECT_TRUE(LoadingScreenShown()); // stays shown
    g_calls.clear();
    EXPECT_TRUE(States::TryRestart<StateA>());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Exit", "A.Enter"}));
    EXPECT_EQ(States::current()->gameObject()->name(), "A <Current>");
}

TEST_F(StatesTest, DuplicateStatesAndUnknownNames) {
    std::string dup = kStatesTemplate;
    // The 8 characters are the name with its two quotes. Object B then carries StateA, so the tree
    // holds that type twice.
    dup.replace(dup.find("\"StateB\""), 8, "\"StateA\"");
    LogCapture log;
    Spawn(dup); // the error ends Awake: logged at the engine boundary
    EXPECT_TRUE(log.Contains("Dublicates states with Type: StateA. Use State with parameters or Popup state."));
    // Removes the half-initialised machine, so that the second Spawn starts from an empty world.
    engine::World::Get().Clear();

    Spawn();
    // An unknown name is only logged: nothing is thrown and the root stays current.
    States::instance()->ChangeState("NoSuchState");
    EXPECT_TRUE(log.Contains("[States] Type for state \"NoSuchState\" not found!"));
    EXPECT_TRUE(dynamic_cast<drift::RootState*>(States::current()));
}

TEST_F(StatesTest, ASecondLoadRequestForAnotherStateWinsAfterTheFirstLoad) {
    Spawn();
    LogCapture log;
    std::vector<std::string> loads;
    engine::Event<const std::string&>::Handler onLoaded([&](const std::string& s) { loads.push_back(s); });
    // The handler writes to a local vector, so it is removed again before the test ends.
    engine::SceneManager::sceneLoaded.Add(onLoaded);
    States::Change<StateC>(); // goes through the loading popup
    EXPECT_TRUE(States::current()->isPopupState());
    auto* loader = States::State<drift::LoadSceneState>();
    loader->LoadSceneAndSetState(States::State<StateC>()); // same: ignored
    loader->LoadSceneAndSetState(States::State<StateD>()); // another: wins
    g_calls.clear();
    Frames(30);
    engine::SceneManager::sceneLoaded.Remove(onLoaded);
    // The first load is not cut short: SceneC still finishes loading, but its state is never
    // entered, and SceneD follows with D entered exactly once.
    EXPECT_EQ(loads, (std::vector<std::string>{"SceneC", "SceneD"}));
    EXPECT_TRUE(States::State<StateD>()->isCurrent());
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "D.Enter"), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "C.Enter"), 0);
    EXPECT_TRUE(log.Contains("for state C (StateC) (async mode) request while already being loading scene for state C. Ignoring."));
    EXPECT_TRUE(log.Contains("Stopping previous loading."));
}

TEST(LoadingProgressBarTest, MovesByAtLeastTheMinimumStepUntilNearTheEnd) {
    drift::LoadingProgressBar bar;
    struct Case {
        float from, to, expected;
    } cases[] = {{0.1f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.31f}, {0.995f, 0.5f, 0.5f}, {0.5f, 1.f, 1.f}};
    for (auto& c : cases) {
        bar.m_curValue = c.from;
        bar.UpdateProgressStep(c.to);
        EXPECT_NEAR(bar.progress(), c.expected, 1e-5) << c.from << " -> " << c.to;
    }
}

} // namespace
