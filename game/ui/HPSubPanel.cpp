/*
 * Rebuilds the hearts and picks the visible counters whenever the panel is enabled, then rewrites
 * the numbers each frame. The values come from the race controller, and without one both steps do
 * nothing. The game mode is read only on enabling, so a later change of mode shows after the next
 * enable.
 */
#include "game/ui/HPSubPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "game/cars/Car.h"
#include "game/cars/ScoresController.h"
#include "game/race/GameController.h"
#include "game/util/Format.h"

namespace drift {

void HPSubPanel::OnEnable() {
    GameController* gc = GameController::Instance();
    if (!gc) return;
    std::vector<int> hearts;
    if (Car* car = gc->playerCar())
        for (int i = 0; i < int(car->maxHP); ++i)
            hearts.push_back(i);
    // The list holds indices from 0, matching the hpIndex of the hearts: a maxHP of 3 gives 0, 1
    // and 2. The cast drops a fraction, and without a car the list is empty.
    heartsList.Initialize(heartsPrefab.get(), heartsParent.get(), &hearts);
    // OneWay shows the score and the race gems, BonusLvl only the bonus gems; another mode hides
    // all three.
    if (auto* go = scoresPanelGO.get()) go->SetActive(gc->currentGameMode() == GameMode::OneWay);
    if (auto* go = bonusGemsPanelGO.get()) go->SetActive(gc->currentGameMode() == GameMode::BonusLvl);
    if (auto* go = raceGemsPanelGO.get()) go->SetActive(gc->currentGameMode() == GameMode::OneWay);
}

void HPSubPanel::Update() {
    GameController* gc = GameController::Instance();
    if (!gc) return;
    if (auto* t = scoresValueText.get(); t && gc->scoresController)
        t->SetText(Format("{0:f0}", gc->scoresController->GetPlayerCurrentScore()));
    // Both gem texts get the same count, as the mode decides which one is seen.
    if (auto* t = bonusGemsValueText.get()) t->SetText(Format("{0}", gc->collectedGemsCount));
    if (auto* t = raceGemsValueText.get()) t->SetText(Format("{0}", gc->collectedGemsCount));
}

void HPSubPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<HPSubPanel>("HPSubPanel")
        .Field("heartsParent", &HPSubPanel::heartsParent)
        .Field("heartsPrefab", &HPSubPanel::heartsPrefab)
        .Field("scoresPanelGO", &HPSubPanel::scoresPanelGO)
        .Field("bonusGemsPanelGO", &HPSubPanel::bonusGemsPanelGO)
        .Field("scoresValueText", &HPSubPanel::scoresValueText)
        .Field("bonusGemsValueText", &HPSubPanel::bonusGemsValueText)
        .Field("raceGemsPanelGO", &HPSubPanel::raceGemsPanelGO)
        .Field("raceGemsValueText", &HPSubPanel::raceGemsValueText);
}

} // namespace drift
