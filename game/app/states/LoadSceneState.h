#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/app/states/BaseState.h"
#include "game/app/states/LoadingProgressBar.h"

namespace drift {

// The popup state that loads the scene a state names and then changes to that state.
class LoadSceneState : public BaseState {
public:
    static void Register();
    bool m_asyncLoad = true;
    engine::Ref<LoadingProgressBar> m_progressBar;
    BaseState* m_currentlyLoadingSceneForState = nullptr;

    void LoadSceneAndSetState(BaseState* state);
    bool RestartLevelLoadingIfNeeded(BaseState* theOneJustLoaded);

    void OnInit() override;
    virtual void BeforeLoadStart() {}
    virtual void AfterLoadFinished() {}

private:
    engine::Task LoadAsync(BaseState* state);
    engine::Task LoadSync(BaseState* state);
    void UpdateProgress(float value);
};

} // namespace drift
