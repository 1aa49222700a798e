/*
 * Compares the star count of the live score with the count last shown and lights the difference.
 * Enabling sets the starting count silently; after that only a rise while racing redraws, so a
 * falling count leaves lit stars alone until the next enable.
 */
#include "game/ui/ScoreStarsCue.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/cars/ScoresController.h"
#include "game/race/GameController.h"
#include "game/ui/UISounds.h"

namespace drift {

namespace {
// Falls back to one star while there is no race or score controller.
int CurrentStars() {
    GameController* gc = GameController::Instance();
    return gc && gc->scoresController ? gc->scoresController->GetCurrentLevelScoresStars() : 1;
}
} // namespace

void ScoreStarsCue::OnEnable() {
    m_shown = 0;
    Show(CurrentStars(), false);
}

void ScoreStarsCue::Update() {
    GameController* gc = GameController::Instance();
    if (!gc || gc->currentState() != GameState::Racing) return;
    int stars = CurrentStars();
    if (stars > m_shown) Show(stars, true);
}

void ScoreStarsCue::Show(int stars, bool announce) {
    for (int i = 0; i < int(litStars.size()); ++i) {
        engine::GameObject* star = litStars[size_t(i)].get();
        if (!star) continue;
        bool lit = i < stars;
        if (star->activeSelf() != lit) star->SetActive(lit);
        // Going from 1 star to 3 pops indices 1 and 2 in the same frame; m_shown must keep the old
        // count until the loop ends.
        if (lit && announce && i >= m_shown) {
            UISounds::PlayStarPop(i);
            StartTask(Pop(star));
        }
    }
    m_shown = stars;
}

engine::Task ScoreStarsCue::Pop(engine::Ref<engine::GameObject> star) {
    // One scale per frame, ending at the normal size; the star is looked up again each frame
    // because it may be destroyed in between.
    for (float s : {0.4f, 1.5f, 1.7f, 1.45f, 1.25f, 1.1f, 1.f}) {
        if (engine::GameObject* go = star.get()) go->transform()->setLocalScale({s, s, s});
        co_await engine::NextFrame{};
    }
}

void ScoreStarsCue::Register() {
    engine::ComponentRegistry::Get().Add<ScoreStarsCue>("ScoreStarsCue").Field("litStars", &ScoreStarsCue::litStars);
}

} // namespace drift
