/*
 * Turns each announced trick into a floating message. OnTrickDone takes a hidden item from the
 * pool or copies the prefab, sets its text, puts it at the start position and shows it, and
 * MakeRoomFor then lifts the older ones out of its way. Whether an item's object is active is the
 * pool's only bookkeeping: inactive means free. Update and HideAll therefore retire a message just
 * by deactivating it, and it stays in the pool.
 */
#include "game/ui/DrivingTricksSubPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/cars/ScoresController.h"
#include "game/race/GameController.h"
#include "game/ui/DrivingTrickItem.h"
#include "game/ui/LocalizationManager.h"
#include "engine/content/ObjectCopy.h"
#include "game/util/Format.h"

#include <algorithm>
#include <cmath>

namespace drift {

namespace {
using TrickHandler = engine::Delegate<void(DrivingTricks)>;
}

const char* DrivingTricksSubPanel::TrickTextKey(DrivingTricks trick) {
    switch (trick) {
    case DrivingTricks::CloseCall:
        return "trick_close_call";
    case DrivingTricks::NearMiss:
        return "trick_near_miss";
    case DrivingTricks::Ball:
        return "trick_ball_slam";
    case DrivingTricks::Zombie:
        return "trick_zombie_slam";
    }
    // Reached only by a value with no case above; it borrows the close call text so that callers
    // never get a null key.
    return "trick_close_call";
}

std::string DrivingTricksSubPanel::GetTrickText(DrivingTricks trick) {
    // Stays 0 when there is no race controller or scores controller, so the text can still be
    // built.
    float score = 0;
    if (GameController* gc = GameController::Instance(); gc && gc->scoresController)
        score = gc->scoresController->GetTotalTrickScore(trick);
    std::string pattern = LocalizationManager::GetLocale(TrickTextKey(trick));
    try {
        return Format(pattern, long(std::lround(score)));
    } catch (const FormatError&) {
        // A translation with a broken placeholder is shown as written instead of letting the
        // exception out into the trick event.
        return pattern;
    }
}

void DrivingTricksSubPanel::OnEnable() {
    auto handler = TrickHandler::Bind<&DrivingTricksSubPanel::OnTrickDone>(this);
    // Removing first keeps the subscription single if the panel is enabled twice in a row; two
    // would show every trick twice.
    GameController::onDrivingTrickDone.Remove(handler);
    GameController::onDrivingTrickDone.Subscribe(handler);
    // The prefab is only a source for copies and must not show as a message itself.
    if (auto* prefab = trickPrefab.get()) prefab->gameObject()->SetActive(false);
}

void DrivingTricksSubPanel::OnDisable() {
    GameController::onDrivingTrickDone.Remove(TrickHandler::Bind<&DrivingTricksSubPanel::OnTrickDone>(this));
}

void DrivingTricksSubPanel::OnTrickDone(DrivingTricks trick) {
    // The car rolls on past the line; what it does there is not news on the result screen.
    if (GameController* gc = GameController::Instance(); gc && gc->currentState() == GameState::RaceFinished) return;
    DrivingTrickItem* item = nullptr;
    for (auto& r : tricksPool)
        if (DrivingTrickItem* i = r.get(); i && !i->gameObject()->activeSelf()) {
            item = i;
            break;
        }
    if (!item) {
        DrivingTrickItem* prefab = trickPrefab.get();
        if (!prefab) return;
        engine::GameObject* copy = engine::Instantiate(*prefab->gameObject(), transform());
        item = copy ? copy->GetComponent<DrivingTrickItem>() : nullptr;
        if (!item) return;
        // A new copy is hidden so that it goes through the same steps as a reused one: text,
        // position, then activation.
        copy->SetActive(false);
        tricksPool.push_back(item);
    }
    item->SetupText(GetTrickText(trick));
    // A reused item still stands where drifting and pushing left it, so it goes back to the start
    // before it is shown.
    if (auto* rt = item->gameObject()->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({0, 0});
    item->gameObject()->SetActive(true);
    MakeRoomFor(item);
}

void DrivingTricksSubPanel::MakeRoomFor(DrivingTrickItem* newest) {
    struct Showing {
        engine::RectTransform* rt;
        float y;
    };
    std::vector<Showing> above;
    for (auto& r : tricksPool) {
        DrivingTrickItem* i = r.get();
        if (!i || i == newest || !i->gameObject()->activeSelf()) continue;
        if (auto* rt = i->gameObject()->GetComponent<engine::RectTransform>()) above.push_back({rt, rt->anchoredPosition().y});
    }
    // Lowest first, because each message settled here sets the floor for the next one up.
    std::sort(above.begin(), above.end(), [](const Showing& a, const Showing& b) { return a.y < b.y; });
    auto* newestRect = newest->gameObject()->GetComponent<engine::RectTransform>();
    float height = newestRect ? newestRect->size().y : 0.f;
    float lowest = newestRect ? newestRect->anchoredPosition().y + height : 0.f;
    // With messages 60 high and the newest at 0, the floor is 60. Older ones at 20 and 70 move to
    // 60 and 120: the first is lifted to the floor, which raises the floor to 120 for the second.
    // One already above the floor keeps its height.
    for (const Showing& s : above) {
        float y = std::max(s.y, lowest);
        // The position is taken as the message's middle, so half a height is added to get its top.
        // With a ceiling of 440 and a height of 60, anything above 410 retires. Those later in the
        // order are at least as high and retire too.
        if (y + 0.5f * height > stackCeiling) {
            s.rt->gameObject()->SetActive(false);
            continue;
        }
        s.rt->SetAnchoredPosition({s.rt->anchoredPosition().x, y});
        lowest = y + height;
    }
}

void DrivingTricksSubPanel::Update() {
    // A message drifting up into the top bar goes before it gets there.
    for (auto& r : tricksPool)
        if (DrivingTrickItem* i = r.get(); i && i->gameObject()->activeSelf())
            if (auto* rt = i->gameObject()->GetComponent<engine::RectTransform>();
                rt && rt->anchoredPosition().y + 0.5f * rt->size().y > stackCeiling)
                i->gameObject()->SetActive(false);
    // The ceiling is checked every frame, the lifetime only on every seventh, so a message can
    // stay active up to six frames past its time.
    if (engine::Time::frameCount() % 7 != 0) return;
    for (auto& r : tricksPool)
        if (DrivingTrickItem* i = r.get(); i && i->currentLiveTime > i->liveTimeTotal)
            i->gameObject()->SetActive(false);
}

// Hides without emptying the pool, so the next tricks reuse these objects.
void DrivingTricksSubPanel::HideAll() {
    for (auto& r : tricksPool)
        if (DrivingTrickItem* i = r.get()) i->gameObject()->SetActive(false);
}

// The pool is not a registered field; OnTrickDone fills it as messages are needed.
void DrivingTricksSubPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<DrivingTricksSubPanel>("DrivingTricksSubPanel")
        .Field("trickPrefab", &DrivingTricksSubPanel::trickPrefab)
        .Field("stackCeiling", &DrivingTricksSubPanel::stackCeiling);
}

} // namespace drift
