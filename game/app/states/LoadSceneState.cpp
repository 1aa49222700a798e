/*
 * Loads the scene that a state names while a popup covers the wait, then hands control back to the
 * state machine. LoadSceneAndSetState pushes the popup and starts a load task, and the task ends
 * in States::Change, which then finds the scene active and makes the real change.
 * m_currentlyLoadingSceneForState holds the wanted target, and a non-null value there marks a load
 * as under way.
 */
#include "game/app/states/LoadSceneState.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/app/states/States.h"
#include "game/util/Format.h"

namespace drift {

void LoadSceneState::OnInit() {
    BaseState::OnInit();
    DI::DependencyInjector::MakeDependenciesInjected(this);
}

void LoadSceneState::LoadSceneAndSetState(BaseState* state) {
    const char* mode = m_asyncLoad ? "async mode" : "sync mode";
    if (!m_currentlyLoadingSceneForState) {
        m_currentlyLoadingSceneForState = state;
        if (States::isLogEnabled())
            engine::Log::Info(Format("[LoadSceneState] Loading scene \"{0}\" for state {1} ({2})", state->stateScene(),
                                     state->ToString(), mode));
        States::Push<LoadSceneState>();
        BeforeLoadStart();
        StartTask(m_asyncLoad ? LoadAsync(state) : LoadSync(state));
        return;
    }
    if (States::isLogEnabled())
        engine::Log::Warning(Format("[LoadSceneState] Loading scene \"{0}\" for state {1} ({2}) request while already "
                                    "being loading scene for state {3}. {4}",
                                    state->stateScene(), state->ToString(), mode,
                                    m_currentlyLoadingSceneForState->DisplayName(),
                                    m_currentlyLoadingSceneForState == state ? "Ignoring." : "Stopping previous loading."));
    // The running task is not interrupted. If A is loading and B is asked for, A's scene still
    // loads, then RestartLevelLoadingIfNeeded sees the new target and starts B's load without
    // entering A.
    m_currentlyLoadingSceneForState = state;
}

bool LoadSceneState::RestartLevelLoadingIfNeeded(BaseState* theOneJustLoaded) {
    BaseState* target = m_currentlyLoadingSceneForState;
    // Cleared before the call below, because LoadSceneAndSetState starts a load only when no
    // target is set.
    m_currentlyLoadingSceneForState = nullptr;
    if (target && target != theOneJustLoaded) {
        LoadSceneAndSetState(target); // the popup is still on top, so this only starts the next load
        return true;
    }
    return false;
}

void LoadSceneState::UpdateProgress(float value) {
    if (auto* bar = m_progressBar.get()) bar->UpdateProgressStep(value);
}

engine::Task LoadSceneState::LoadAsync(BaseState* state) {
    co_await engine::NextFixedStep{};
    if (auto* bar = m_progressBar.get()) bar->Show();
    auto op = States::InitiateLevelLoadingAsync(state->stateScene());
    while (!op->isDone) {
        UpdateProgress(op->progress);
        co_await engine::NextFrame{};
    }
    // The loop ends without passing on the last progress, so the bar is taken to 1 here and gets a
    // frame to show it.
    UpdateProgress(1);
    co_await engine::NextFrame{};
    if (auto* bar = m_progressBar.get()) bar->Done();
    if (RestartLevelLoadingIfNeeded(state)) co_return;
    States::Change(state);
    m_currentlyLoadingSceneForState = nullptr;
    AfterLoadFinished();
}

engine::Task LoadSceneState::LoadSync(BaseState* state) {
    States::InitiateLevelLoading(state->stateScene());
    co_await engine::NextFrame{};
    // A request made during the frame above only replaced the target, so it is picked up here.
    if (RestartLevelLoadingIfNeeded(state)) co_return;
    States::Change(state);
    AfterLoadFinished();
}

void LoadSceneState::Register() {
    engine::ComponentRegistry::Get()
        .Add<LoadSceneState>("LoadSceneState")
        .Inherit("BaseState")
        .Field("m_asyncLoad", &LoadSceneState::m_asyncLoad)
        .Field("m_progressBar", &LoadSceneState::m_progressBar);
}

} // namespace drift
