/*
 * Opens and leaves the daily challenge by setting GameController::daily and restarting the main
 * state, and fills the daily card when it is enabled. OnEnable writes the texts, finds the row
 * widgets, starts the board's load and paints at once; the load's callback paints again when the
 * answer comes. A row click goes the other way, from the row number through the board's line to
 * onGhostRequested.
 */
#include "game/ui/DailyChallengePanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/design_data/DB.h"
#include "game/race/GameController.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/NamedChild.h"
#include "game/util/Format.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(DailyChallengePanel, BaseGUIPanel, dbManager)

namespace {
// True from OpenToday until the visit ends. It tells a challenge opened by the button from one set
// elsewhere, which AfterDailyRace must leave alone.
bool g_openedInGame = false;

// An unset reference is skipped, so a card without one of the texts still fills the others.
void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* text = t.get()) text->SetText(s);
}
} // namespace

void DailyChallengePanel::OpenToday() {
    GameController::daily = DailyChallenge{DailyChallenge::Today(), {}};
    g_openedInGame = true;
    engine::Log::Info("Daily challenge opened: " + GameController::daily->Date());
    States::TryRestart<MainState>();
}

// Clears the day whichever way it was set, unlike AfterDailyRace, which checks the flag first.
void DailyChallengePanel::LeaveDaily() {
    GameController::daily.reset();
    g_openedInGame = false;
    States::TryRestart<MainState>();
}

// Only drops the day and asks for no restart itself. A second call does nothing, since the first
// one lowered the flag.
void DailyChallengePanel::AfterDailyRace() {
    if (!g_openedInGame) return;
    GameController::daily.reset();
    g_openedInGame = false;
}

void DailyChallengePanel::OnEnable() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    GameController* gc = GameController::Instance();
    const DailyChallenge* daily = gc ? gc->dailyChallenge() : nullptr;
    // Without a daily challenge the card keeps its former content and no board is requested.
    if (!daily) return;
    SetText(dateText, daily->Date());
    // A best of 0 or less counts as none yet.
    SetText(bestText, gc->dailyBestBefore() > 0
                          ? Format(LocalizationManager::GetLocale("daily_best"), gc->dailyBestBefore())
                          : LocalizationManager::GetLocale("daily_no_best"));
    const DailyChallengeSettings& s = daily->settings;
    SetText(rewardText,
            Format(LocalizationManager::GetLocale("daily_reward"), s.rewardGems, s.newBestBonusGems));
    SetText(carText, Format(LocalizationManager::GetLocale("daily_same_car"), gc->playerCarMeta().name,
                            s.engineLvl, s.wheelsLvl, s.turboLvl));
    // The rows must be known before the load starts, because ShowBoard, which the callback runs,
    // walks m_rows.
    FindRows();
    // Capturing this is sound because m_board is a member: its life token goes with the panel, and
    // an answer after that is dropped before the callback runs.
    m_board.Load(daily->Date(), [this] { ShowBoard(); });
    // Load has already set the Loading state and emptied the lines, so this paints the loading
    // text and hides the rows of an earlier visit.
    ShowBoard();
}

void DailyChallengePanel::FindRows() {
    // The widgets are looked up once and kept as plain pointers for later openings.
    if (!m_rows.empty()) return;
    // Runs to TOP_COUNT inclusive, Row0 to Row5: five for the top and one for the player's own
    // place below it.
    for (int i = 0; i <= DailyBoard::TOP_COUNT; ++i) {
        std::string path = "DailyCard/DailyBoard/Row" + std::to_string(i);
        Row row;
        row.root = NamedChildObject(this, path);
        row.rank = NamedChild<engine::Text>(this, path + "/Rank");
        row.name = NamedChild<engine::Text>(this, path + "/Name");
        row.score = NamedChild<engine::Text>(this, path + "/Score");
        row.highlight = NamedChild<engine::Image>(this, path);
        // The highlight may be missing, the other parts may not. One incomplete row empties the
        // whole list, so later code can use these pointers unchecked, and the next OnEnable
        // searches again.
        if (!row.root || !row.rank || !row.name || !row.score) {
            engine::Log::Error("DailyChallengePanel: the template has no " + path);
            m_rows.clear();
            return;
        }
        m_rows.push_back(row);
    }
}

void DailyChallengePanel::ShowBoard() {
    std::string status = m_board.StatusText();
    if (engine::Text* t = boardStatusText.get()) {
        t->gameObject()->SetActive(!status.empty());
        t->SetText(status);
    }
    const auto& lines = m_board.lines();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        // With three lines, rows 0 to 2 show and rows 3 to 5 are hidden with their old texts left
        // in place.
        row.root->SetActive(i < lines.size());
        if (i >= lines.size()) continue;
        row.rank->SetText(lines[i].rank);
        row.name->SetText(lines[i].name);
        row.score->SetText(lines[i].score);
        if (row.highlight)
            row.highlight->color = lines[i].own ? engine::Color{1.f, 0.82f, 0.25f, 0.22f} : engine::Color{0, 0, 0, 0};
    }
}

void DailyChallengePanel::OnBoardRowClick(int row) {
    GameController* gc = GameController::Instance();
    const DailyChallenge* daily = gc ? gc->dailyChallenge() : nullptr;
    const auto& lines = m_board.lines();
    // Only today's runs can be a friend's ghost, and the player's own is already the ghost to beat.
    if (!daily || daily->day != DailyChallenge::Today() || row < 0 || row >= int(lines.size())) return;
    // Rows are painted in the order of the lines, so the row number is also the line's index. The
    // cast is valid only after the range check above.
    const DailyBoard::Line& line = lines[std::size_t(row)];
    if (line.own || line.run.empty()) return;
    onGhostRequested.Raise(line.run);
}

// Reads the widgets rather than the board's lines, so it reports what is really shown, such as
// "1|Player|5200|own". Own rows are told by the highlight's alpha: ShowBoard sets 0.22 or 0, and
// 0.1 lies between them.
std::vector<std::string> DailyChallengePanel::BoardRowTexts() const {
    std::vector<std::string> out;
    for (const Row& r : m_rows) {
        if (!r.root->activeSelf()) continue;
        bool mine = r.highlight && r.highlight->color.a > 0.1f;
        out.push_back(r.rank->text() + "|" + r.name->text() + "|" + r.score->text() + (mine ? "|own" : ""));
    }
    return out;
}

void DailyChallengePanel::OnBackButtonClick() {
    LeaveDaily();
}

void DailyChallengePanel::OnGlobalBackButtonClick() {
    LeaveDaily();
}

void DailyChallengePanel::Register() {
    using P = DailyChallengePanel;
    engine::ComponentRegistry::Get()
        .Add<P>("DailyChallengePanel")
        .Inherit("BaseGUIPanel")
        .Field("dateText", &P::dateText)
        .Field("bestText", &P::bestText)
        .Field("rewardText", &P::rewardText)
        .Field("carText", &P::carText)
        .Field("boardStatusText", &P::boardStatusText);
    engine::EventBindings::Get().Add<P>("DailyChallengePanel", "OnBackButtonClick", &P::OnBackButtonClick);
    // The row number arrives as the int argument, so one handler serves all the rows.
    engine::EventBindings::Get().Add<P, int>("DailyChallengePanel", "OnBoardRowClick", &P::OnBoardRowClick);
}

} // namespace drift
