/*
 * Moves runs between players as share codes and board downloads. The shell supplies the simulation
 * id, the data directory and each recorded run, which live in one static context shared by the
 * instances. Copying encodes the last recorded run. A pasted code and a downloaded board run go
 * through separate checks, then meet in KeepFriendRun, which stores the run and refreshes the
 * friend line, or shows why it was refused. Clipboard and server answers arrive in callbacks that
 * hold a Ref, so an answer for a destroyed component is dropped.
 */
#include "game/replay/RunSharing.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/FileBytes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/GameServices.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Text.h"
#include "game/design_data/DB.h"
#include "game/race/GameController.h"
#include "game/race/GeneratedTrackData.h"
#include "game/replay/ReplayStore.h"
#include "game/ui/DailyChallengePanel.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/MessagePanel.h"
#include "game/util/Format.h"

#include <optional>

namespace drift {

DI_DEFINE_DEPENDENCIES(RunSharing, DI::Injectable, dbManager)

namespace {
// Set by the shell: what a code is checked against and where a friend's run goes.
struct Context {
    std::uint64_t simulationId = 0;
    std::filesystem::path dataDir;
    std::optional<std::string> lastRun;
};
// Built on first use and shared by the instances, so a run recorded while one panel is open can be
// copied from another.
Context& Shared() {
    static Context context;
    return context;
}

std::string L(const char* key) {
    return LocalizationManager::GetLocale(key);
}

// Without a database or its data holder the settings stay at their defaults and only the day is
// filled in.
DailyChallenge Today(const DB* db) {
    DailyChallenge today{DailyChallenge::Today(), {}};
    if (const JSONDataHolder* data = db ? db->dataHolder() : nullptr) today.settings = data->dailyChallenge;
    return today;
}

// Today's road is known for certain when the daily is on screen; otherwise its seed must do.
std::optional<std::uint64_t> TodaysRoadHash(const DailyChallenge& today) {
    // The day is compared as well, because a daily still on screen after the date changes has the
    // previous day's road. An empty result tells the checks that no road hash is known.
    if (GameController* gc = GameController::Instance();
        gc && gc->isDaily() && gc->dailyChallenge()->day == today.day)
        return ReplayCodec::ParseRoadHash(RoadHash(gc->currentTrackGenerationData()));
    return std::nullopt;
}
} // namespace

void RunSharing::Install(std::uint64_t simulationId, std::filesystem::path dataDir) {
    Shared().simulationId = simulationId;
    Shared().dataDir = std::move(dataDir);
}

void RunSharing::OnRunRecorded(const std::string& replayBytes) {
    Shared().lastRun = replayBytes;
}

void RunSharing::OnEnable() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    // Clears a note left active when the panel was last disabled.
    if (engine::GameObject* toast = toastGO.get()) toast->SetActive(false);
    if (auto* daily = gameObject()->GetComponent<DailyChallengePanel>())
        daily->onGhostRequested.Subscribe(engine::Delegate<void(const std::string&)>::Bind<&RunSharing::FetchBoardGhost>(this));
    ShowFriendRun();
}

void RunSharing::OnDisable() {
    // A freshly bound delegate is enough to unsubscribe, since it names the same method and object
    // as the one added in OnEnable. Without this the panel would go on calling a disabled
    // component.
    if (auto* daily = gameObject()->GetComponent<DailyChallengePanel>())
        daily->onGhostRequested.Remove(engine::Delegate<void(const std::string&)>::Bind<&RunSharing::FetchBoardGhost>(this));
}

void RunSharing::ShowFriendRun() {
    engine::Text* text = friendText.get();
    if (!text) return;
    std::optional<Replay> friendRun;
    if (!Shared().dataDir.empty()) {
        ReplayStore store(Shared().dataDir);
        std::vector<std::uint8_t> bytes;
        std::string error;
        // The path carries today's day, so a run kept yesterday is not found and the line is
        // hidden. A file that does not decode hides it too.
        if (engine::ReadDataFile(store.FriendPath(DailyChallenge::Today()).string(), bytes,
                                 ReplayCodec::MAX_BYTES) == engine::FileReadResult::Ok)
            friendRun = ReplayCodec::Decode(std::string(bytes.begin(), bytes.end()), error);
    }
    text->gameObject()->SetActive(friendRun.has_value());
    if (friendRun) text->SetText(Format(L("daily_friend_run"), friendRun->outcome.score));
}

void RunSharing::OnCopyButtonClick() {
    // Empty until a run is reported in this process; it is not read back from disk.
    const auto& run = Shared().lastRun;
    if (!run) return ShowToast(L("share_nothing_to_copy"));
    const std::string code = ReplayShareCode::Encode(*run);
    if (!engine::Clipboard::Current().SetText(code)) return ShowToast(L("share_copy_failed"));
    engine::Log::Info(Format("Run code copied ({0} characters)", int(code.size())));
    ShowToast(L("share_copied"));
}

void RunSharing::OnPasteButtonClick() {
    engine::Ref<RunSharing> self(this);
    engine::Clipboard::Current().RequestText([self](std::optional<std::string> text) {
        if (RunSharing* s = self.get()) s->AcceptFriendCode(text);
    });
}

ReplayShareCode::Refusal RunSharing::AcceptFriendCode(const std::optional<std::string>& text) {
    const DailyChallenge today = Today(dbManager.get());
    std::string bytes;
    // Stays Empty when the clipboard gave no text, because ReadFriendRun is then not called to set
    // another reason.
    ReplayShareCode::Refusal why = ReplayShareCode::Refusal::Empty;
    std::optional<Replay> run;
    if (text) run = ReplayShareCode::ReadFriendRun(*text, Shared().simulationId, today, TodaysRoadHash(today), bytes, why);
    return KeepFriendRun(run, bytes, why);
}

void RunSharing::FetchBoardGhost(const std::string& run) {
    const std::string date = Today(dbManager.get()).Date();
    ShowToast(L("daily_ghost_loading"));
    engine::Ref<RunSharing> self(this);
    engine::GameServices::Current().LoadDailyReplay(
        date, run, [self](engine::SavedGameRequestStatus status, const std::vector<std::uint8_t>& bytes) {
            RunSharing* s = self.get();
            if (!s) return;
            if (status != engine::SavedGameRequestStatus::Success) {
                engine::Log::Info(std::string("Board run not fetched: ") + engine::SavedGameRequestStatusName(status));
                MessagePanel::Show(L("share_refused_header"), L("daily_ghost_offline"), nullptr);
                return;
            }
            s->AcceptFriendReplay(std::string(bytes.begin(), bytes.end()));
        });
}

ReplayShareCode::Refusal RunSharing::AcceptFriendReplay(const std::string& replayBytes) {
    const DailyChallenge today = Today(dbManager.get());
    ReplayShareCode::Refusal why = ReplayShareCode::Refusal::Damaged;
    std::optional<Replay> run;
    // The size is tested before any decoding, so an oversized download is refused with the initial
    // Damaged.
    if (replayBytes.size() <= ReplayCodec::MAX_BYTES)
        run = ReplayShareCode::CheckFriendRun(replayBytes, Shared().simulationId, today, TodaysRoadHash(today), why);
    return KeepFriendRun(run, replayBytes, why);
}

ReplayShareCode::Refusal RunSharing::KeepFriendRun(const std::optional<Replay>& run, const std::string& bytes,
                                                   ReplayShareCode::Refusal why) {
    using Refusal = ReplayShareCode::Refusal;
    const DailyChallenge today = Today(dbManager.get());
    if (!run) {
        std::string key = std::string("share_refused_") + ReplayShareCode::RefusalName(why);
        // Locale keys have underscores where refusal names have hyphens: a name "a-b" would look
        // up "share_refused_a_b".
        for (char& c : key)
            if (c == '-') c = '_';
        engine::Log::Info(std::string("Run code refused: ") + ReplayShareCode::RefusalName(why));
        MessagePanel::Show(L("share_refused_header"),
                           Format(LocalizationManager::GetLocale(key), today.Date()), nullptr);
        return why;
    }
    // An empty directory means Install has supplied none, and the short circuit then avoids
    // building a store on it. This case and a failed write both return Damaged, but the player
    // sees the save failure message.
    if (Shared().dataDir.empty() || !ReplayStore(Shared().dataDir).KeepFriend(today.day, bytes)) {
        MessagePanel::Show(L("share_refused_header"), L("share_save_failed"), nullptr);
        return Refusal::Damaged;
    }
    engine::Log::Info(Format("Friend's run kept for {0}: score {1}", today.Date(), run->outcome.score));
    MessagePanel::Show(L("share_accepted_header"), Format(L("share_accepted_body"), run->outcome.score),
                       nullptr);
    // Has to follow the write, since ShowFriendRun reads the score back from the stored file.
    ShowFriendRun();
    return Refusal::None;
}

void RunSharing::ShowToast(const std::string& text) {
    engine::GameObject* toast = toastGO.get();
    if (!toast) return;
    if (engine::Text* t = toastText.get()) t->SetText(text);
    toast->SetActive(true);
    // The frame number identifies this note. If one appears at frame 100 and another at 160, the
    // first timer wakes holding 100, finds 160 and leaves the newer note up.
    m_toastShownAt = engine::Time::frameCount();
    StartTask(HideToastLater(m_toastShownAt));
}

engine::Task RunSharing::HideToastLater(long shownAt) {
    co_await engine::WaitForSecondsRealtime{TOAST_SECONDS};
    // A newer note keeps its own time.
    if (shownAt != m_toastShownAt) co_return;
    // Resolved again after the wait, as the toast may have been destroyed meanwhile.
    if (engine::GameObject* toast = toastGO.get()) toast->SetActive(false);
}

void RunSharing::Register() {
    using P = RunSharing;
    // Templates refer to the fields and handlers by these quoted names, so changing a string here
    // breaks their binding.
    engine::ComponentRegistry::Get()
        .Add<P>("RunSharing")
        .Field("toastGO", &P::toastGO)
        .Field("toastText", &P::toastText)
        .Field("friendText", &P::friendText);
    auto& b = engine::EventBindings::Get();
    b.Add<P>("RunSharing", "OnCopyButtonClick", &P::OnCopyButtonClick);
    b.Add<P>("RunSharing", "OnPasteButtonClick", &P::OnPasteButtonClick);
}

} // namespace drift
