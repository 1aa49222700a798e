/*
 * Keeps two separate flows for the daily screens. A board object asks the game services for a
 * day's scores, turns the answer into display lines and then calls the caller's callback. The last
 * attempt lives in one file-level record shared by every board: OnAttemptRecorded writes it,
 * AttemptText reads it and onAttemptChanged tells listeners to read it again. Both flows number
 * their requests, so a late answer to an older one is dropped.
 */
#include "game/ui/DailyBoard.h"

#include <optional>

#include "game/ui/LocalizationManager.h"
#include "game/util/Format.h"

namespace drift {

namespace {
// What the line about the last attempt says: nothing, sent and not answered yet, or the verdict.
struct Attempt {
    bool shown = false;
    std::optional<engine::DailyRunVerdict> verdict;
    int id = 0; // an answer to an earlier attempt does not overwrite a later one
};
Attempt g_attempt;

// The server's reason, kept to one short line of printable text.
std::string ShortReason(const std::string& reason) {
    constexpr std::size_t MAX = 80;
    std::string out;
    // The cast matters: where char is signed, bytes from 0x80 up are negative and would fail the
    // >= 0x20 test, which would strip every non-ASCII letter.
    for (char c : reason)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    if (out.size() > MAX) {
        // The limit counts bytes. If a two-byte UTF-8 letter sits at 79 and 80, out[80] is its
        // second byte, so cut steps back to 79 and the whole letter goes. The ellipsis comes on
        // top of the 80.
        std::size_t cut = MAX;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut; // not inside a letter
        out = out.substr(0, cut) + "…";
    }
    return out;
}
} // namespace

void DailyBoard::Load(const std::string& date, std::function<void()> changed) {
    m_state = State::Loading;
    m_lines.clear();
    int request = ++m_request;
    std::weak_ptr<int> life = m_life;
    engine::GameServices::Current().LoadDailyBoard(
        date, TOP_COUNT,
        [this, life, request, changed = std::move(changed)](bool ok, const std::vector<engine::LeaderboardScore>& scores) {
            // The life token is tested first because m_request belongs to the board, which may
            // already be destroyed. A second Load raises m_request, so the first answer no longer
            // matches.
            if (life.expired() || request != m_request) return;
            if (!ok) m_state = State::Offline;
            else if (scores.empty()) m_state = State::Empty;
            else Fill(scores);
            if (changed) changed();
        });
}

// Appends to m_lines, so it relies on Load having cleared them.
void DailyBoard::Fill(const std::vector<engine::LeaderboardScore>& scores) {
    m_state = State::Shown;
    const std::string own = engine::GameServices::Current().LocalUserId();
    // With TOP_COUNT at 5, indices 0 to 4 are always taken and index 5 only when it is the
    // player's own, giving six lines at most.
    for (std::size_t i = 0; i < scores.size() && i <= static_cast<std::size_t>(TOP_COUNT); ++i) {
        const auto& s = scores[i];
        // Without a local user id no line counts as the player's own, even if an entry's id is
        // empty too.
        bool mine = !own.empty() && s.playerId == own;
        if (i == static_cast<std::size_t>(TOP_COUNT) && !mine) break; // only the player's own follows the top
        std::string name = !s.displayName.empty()
                               ? s.displayName
                               : Format(LocalizationManager::GetLocale("leaderboard_player"), s.playerId.substr(0, 4));
        if (mine) name = Format(LocalizationManager::GetLocale("leaderboard_you"), name);
        m_lines.push_back({std::to_string(s.rank), name, std::to_string(s.value), mine, s.run});
    }
}

std::string DailyBoard::StatusText() const {
    switch (m_state) {
    case State::Loading: return LocalizationManager::GetLocale("daily_board_loading");
    case State::Offline: return LocalizationManager::GetLocale("daily_board_offline");
    case State::Empty: return LocalizationManager::GetLocale("daily_board_empty");
    case State::Idle:
    case State::Shown: break;
    }
    return "";
}

void DailyBoard::OnAttemptRecorded(const std::string& date, bool finished, std::vector<std::uint8_t> replay,
                                   long long score) {
    // Unfinished attempts take a number as well, so a verdict still on its way for the run before
    // cannot appear after them.
    int id = ++g_attempt.id;
    g_attempt.shown = finished;
    g_attempt.verdict.reset();
    // Raised before the submit, so listeners show the sending line first and the verdict replaces
    // it.
    onAttemptChanged().Raise();
    if (!finished) return;
    engine::GameServices::Current().SubmitDailyRun(date, std::move(replay), score,
                                                   [id](const engine::DailyRunVerdict& verdict) {
                                                       if (id != g_attempt.id) return;
                                                       g_attempt.verdict = verdict;
                                                       onAttemptChanged().Raise();
                                                   });
}

std::string DailyBoard::AttemptText() {
    if (!g_attempt.shown) return "";
    if (!g_attempt.verdict) return LocalizationManager::GetLocale("daily_run_sending");
    return VerdictText(*g_attempt.verdict);
}

std::string DailyBoard::VerdictText(const engine::DailyRunVerdict& v) {
    using S = engine::DailyRunVerdict::Status;
    switch (v.status) {
    case S::Verified:
        return v.rank > 0 ? Format(LocalizationManager::GetLocale("daily_run_verified_rank"), v.rank)
                          : LocalizationManager::GetLocale("daily_run_verified");
    case S::Refused: {
        std::string reason = ShortReason(v.reason);
        return reason.empty() ? LocalizationManager::GetLocale("daily_run_refused")
                              : Format(LocalizationManager::GetLocale("daily_run_refused_reason"), reason);
    }
    case S::Waiting: return LocalizationManager::GetLocale("daily_run_waiting");
    case S::Offline: break;
    }
    // Offline ends here, and so would a status value outside the enum.
    return LocalizationManager::GetLocale("daily_run_offline");
}

engine::Event<>& DailyBoard::onAttemptChanged() {
    static engine::Event<> event;
    return event;
}

// Puts the record back to its start values without raising the event; subscribed listeners stay.
void DailyBoard::ResetForTests() {
    g_attempt = Attempt{};
}

} // namespace drift
