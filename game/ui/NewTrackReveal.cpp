/*
 * Shows a banner when the garage's track number has risen since the last garage. OnEnable hides
 * the banner and hooks the controller's track-ready event, or handles a ready track at once. The
 * handler compares the number with a static that outlives the component, then starts Reveal, which
 * waits for dialogs to close before it animates.
 */
#include "game/ui/NewTrackReveal.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/race/GameController.h"
#include "game/race/GeneratedTrackData.h"
#include "game/ui/BasePopupPanel.h"
#include "game/ui/GUIManager.h"
#include "game/ui/GetCarPanel.h"
#include "game/ui/MessagePanel.h"
#include "game/ui/PrivacyPanel.h"
#include "game/ui/UISounds.h"

namespace drift {

namespace {
using TrackHandler = engine::Delegate<void(const GeneratedTrackData&)>;

// A dialog the garage can open on arrival (the starter-car offer above all) would dim the banner
// through its whole show.
bool DialogOver() {
    auto* gui = DI::DependencyInjector::Resolve<GUIManager>();
    return gui && (gui->IsActive<GetCarPanel>() || gui->IsActive<PrivacyPanel>() || gui->IsActive<MessagePanel>() ||
                   gui->IsActive<BasePopupPanel>());
}
} // namespace

void NewTrackReveal::OnEnable() {
    if (auto* b = banner.get()) b->SetActive(false);
    GameController* gc = GameController::Instance();
    if (!gc) return;
    auto handler = TrackHandler::Bind<&NewTrackReveal::OnRaceLoadingFinished>(this);
    // Removing first keeps one subscription if OnEnable runs again without an OnDisable between.
    gc->onRaceLoadingFinished.Remove(handler);
    gc->onRaceLoadingFinished.Subscribe(handler);
    // The panel may come up after the track is ready.
    if (gc->RideInitComplete) OnRaceLoadingFinished(gc->currentTrackGenerationData());
}

void NewTrackReveal::OnDisable() {
    if (GameController* gc = GameController::Instance())
        gc->onRaceLoadingFinished.Remove(TrackHandler::Bind<&NewTrackReveal::OnRaceLoadingFinished>(this));
}

void NewTrackReveal::OnRaceLoadingFinished(const GeneratedTrackData& track) {
    if (track.trackNum == s_lastShownTrack) return;
    bool reveal = ShouldReveal(track.trackNum, s_lastShownTrack);
    // Stored even when nothing is revealed. With 0 stored, track 5 only sets the baseline; track 6
    // then reveals, and a drop to 4 is kept silently.
    s_lastShownTrack = track.trackNum;
    if (reveal && banner) StartTask(Reveal());
}

engine::Task NewTrackReveal::Reveal() {
    // The banner can go away during any wait, so the steps after one look it up again.
    engine::Ref<engine::GameObject> b = banner;
    co_await engine::WaitForSecondsRealtime{0.3f};
    while (DialogOver()) co_await engine::NextFrame{};
    if (!b) co_return;
    b->SetActive(true);
    UISounds::PlayStarPop(2);
    // One scale per frame, so the pop lasts seven frames whatever the frame rate.
    for (float s : {0.3f, 0.8f, 1.25f, 1.35f, 1.2f, 1.05f, 1.f}) {
        if (engine::GameObject* go = b.get()) go->transform()->setLocalScale({s, s, s});
        co_await engine::NextFrame{};
    }
    co_await engine::WaitForSecondsRealtime{holdSeconds};
    for (float s : {0.95f, 0.8f, 0.6f, 0.35f, 0.1f}) {
        if (engine::GameObject* go = b.get()) go->transform()->setLocalScale({s, s, s});
        co_await engine::NextFrame{};
    }
    if (engine::GameObject* go = b.get()) go->SetActive(false);
}

void NewTrackReveal::Register() {
    engine::ComponentRegistry::Get()
        .Add<NewTrackReveal>("NewTrackReveal")
        .Field("banner", &NewTrackReveal::banner)
        .Field("holdSeconds", &NewTrackReveal::holdSeconds);
}

} // namespace drift
