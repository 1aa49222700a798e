/*
 * Maps each car's road parameter to a height on the line every frame and moves a marker there. Bot
 * markers form a pool that grows by copying the template and never shrinks. Living bots take
 * markers from its front in list order, and the ones left over are switched off, so a marker may
 * serve another bot in the next frame.
 */
#include "game/ui/RaceProgressLine.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectCopy.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/cars/Car.h"
#include "game/cars/CarBot.h"
#include "game/race/GameController.h"

namespace drift {

namespace {
// Only the height changes; the marker keeps its own x. A null marker is skipped.
void Place(engine::GameObject* marker, float y) {
    if (auto* rt = marker ? marker->GetComponent<engine::RectTransform>() : nullptr)
        rt->SetAnchoredPosition({rt->anchoredPosition().x, y});
}
} // namespace

float RaceProgressLine::MarkerOffset(float t, float lineHeight) {
    return (std::clamp(t, 0.f, 1.f) - 0.5f) * lineHeight;
}

void RaceProgressLine::Update() {
    GameController* gc = GameController::Instance();
    engine::RectTransform* lineRect = line.get();
    bool racing = gc && gc->currentState() == GameState::Racing;
    // Must come before the early return, or the line would stay visible once the race is over.
    if (engine::GameObject* shown = shownWhileRacing.get(); shown && shown->activeSelf() != racing) shown->SetActive(racing);
    if (!racing || !lineRect) return;
    const float height = lineRect->size().y;
    if (Car* car = gc->playerCar())
        if (auto* marker = playerMarker.get()) Place(marker->gameObject(), MarkerOffset(car->currentT, height));

    size_t shown = 0;
    for (const auto& ref : gc->carBotInstances) {
        CarBot* bot = ref.get();
        // A dead bot takes no slot: with the second of three bots dead, the third uses marker 1.
        if (!bot || bot->isDead) continue;
        if (shown == m_botMarkers.size()) {
            engine::GameObject* prefab = botMarkerPrefab.get();
            if (!prefab) break;
            // Beside the template, in the group drawn under the player's marker.
            engine::GameObject* copy = engine::Instantiate(*prefab, prefab->transform()->parent());
            if (!copy) break;
            m_botMarkers.push_back(copy);
        }
        engine::GameObject* marker = m_botMarkers[shown++].get();
        if (!marker) continue;
        if (!marker->activeSelf()) marker->SetActive(true);
        Place(marker, MarkerOffset(bot->currentT, height));
    }
    // Hides markers used in an earlier frame by bots that have since died or gone.
    for (size_t i = shown; i < m_botMarkers.size(); ++i)
        if (engine::GameObject* marker = m_botMarkers[i].get(); marker && marker->activeSelf()) marker->SetActive(false);
}

void RaceProgressLine::Register() {
    engine::ComponentRegistry::Get()
        .Add<RaceProgressLine>("RaceProgressLine")
        .Field("line", &RaceProgressLine::line)
        .Field("shownWhileRacing", &RaceProgressLine::shownWhileRacing)
        .Field("playerMarker", &RaceProgressLine::playerMarker)
        .Field("botMarkerPrefab", &RaceProgressLine::botMarkerPrefab);
}

} // namespace drift
