/*
 * Turns a service's request for a leaderboard into a filled panel. A free function subscribed once
 * shows the panel and starts Load, which hides the rows, puts up a status line and asks the
 * services for scores. The answer comes back through a callback that ends either in another status
 * text or in ShowScores. The row widgets are looked up by path on the first Load and then kept in
 * m_rows, which the other methods share.
 */
#include "game/ui/LeaderboardPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/NamedChild.h"
#include "game/util/Format.h"

namespace drift {

namespace {
void OnLeaderboardRequested(const std::string& leaderboardId) {
    auto* gui = DI::DependencyInjector::Resolve<GUIManager>();
    if (LeaderboardPanel* panel = gui ? gui->Show<LeaderboardPanel>() : nullptr) panel->Load(leaderboardId);
}

void SetText(engine::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}
} // namespace

void LeaderboardPanel::Install() {
    engine::GameServices::Current().onLeaderboardUIRequested.Subscribe(
        engine::Delegate<void(const std::string&)>(&OnLeaderboardRequested));
}

void LeaderboardPanel::FindRows() {
    if (!m_rows.empty()) return;
    // With TOP_COUNT 10 this runs from Row0 to Row11: the header, ten places and the player's own
    // row. One missing row empties the list, so m_rows is either complete or empty and the next
    // Load searches again.
    for (int i = 0; i <= TOP_COUNT + 1; ++i) {
        std::string path = "Window/Rows/Row" + std::to_string(i);
        Row row;
        row.root = NamedChildObject(this, path);
        if (!row.root) {
            engine::Log::Error("LeaderboardPanel: the template has no " + path);
            m_rows.clear();
            return;
        }
        row.rank = NamedChild<engine::Text>(this, path + "/Rank");
        row.name = NamedChild<engine::Text>(this, path + "/Name");
        row.score = NamedChild<engine::Text>(this, path + "/Score");
        row.highlight = NamedChild<engine::Image>(this, path);
        m_rows.push_back(row);
    }
    SetText(m_rows[0].rank, "#");
    SetText(m_rows[0].name, LocalizationManager::GetLocale("leaderboard_player_column"));
    SetText(m_rows[0].score, LocalizationManager::GetLocale("garage_track"));
}

// An empty key hides the status line, which is how ShowScores clears it.
void LeaderboardPanel::ShowStatus(const std::string& key) {
    if (auto* t = statusText.get()) {
        t->gameObject()->SetActive(!key.empty());
        if (!key.empty()) t->SetText(LocalizationManager::GetLocale(key));
    }
}

void LeaderboardPanel::Load(const std::string& leaderboardId) {
    FindRows();
    for (auto& row : m_rows) row.root->SetActive(false);
    ShowStatus("leaderboard_loading");
    // Each request takes a new number, so only the latest answer is drawn: after two quick calls
    // the callback holding 1 finds m_request at 2 and drops its scores.
    int request = ++m_request;
    std::weak_ptr<int> life = m_life;
    engine::GameServices::Current().LoadScores(
        leaderboardId, TOP_COUNT, [this, life, request](bool ok, const std::vector<engine::LeaderboardScore>& scores) {
            // The life check has to come first, because reading m_request goes through this, which
            // may already be destroyed.
            if (life.expired() || request != m_request) return; // closed, or asked again since
            if (!ok) return ShowStatus("leaderboard_offline");
            if (scores.empty()) return ShowStatus("leaderboard_empty");
            ShowScores(scores);
        });
}

void LeaderboardPanel::ShowScores(const std::vector<engine::LeaderboardScore>& scores) {
    if (m_rows.empty()) return;
    ShowStatus("");
    std::string own = engine::GameServices::Current().LocalUserId();
    m_rows[0].root->SetActive(true);
    for (size_t i = 0; i + 1 < m_rows.size(); ++i) {
        Row& row = m_rows[i + 1];
        // Scores 0 to 9 fill rows 1 to 10 whoever they belong to. Score 10 goes to row 11 and
        // shows only if it is the player's own. Rows beyond the end of a shorter list are hidden.
        bool shown = i < scores.size() && (i < static_cast<size_t>(TOP_COUNT) || scores[i].playerId == own);
        row.root->SetActive(shown);
        if (!shown) continue;
        const auto& s = scores[i];
        bool mine = !own.empty() && s.playerId == own;
        // A player without a display name is shown by the first four characters of the id, or by
        // the whole id if it is shorter.
        std::string name = !s.displayName.empty() ? s.displayName
                                                  : Format(LocalizationManager::GetLocale("leaderboard_player"),
                                                           s.playerId.substr(0, 4));
        if (mine) name = Format(LocalizationManager::GetLocale("leaderboard_you"), name);
        SetText(row.rank, std::to_string(s.rank));
        SetText(row.name, name);
        SetText(row.score, std::to_string(s.value));
        // The image sits on the row's root, so it is made transparent instead of inactive, which
        // would hide the row's texts too.
        if (row.highlight) row.highlight->color = mine ? engine::Color{1.f, 0.82f, 0.25f, 0.22f} : engine::Color{0, 0, 0, 0};
    }
}

std::vector<std::string> LeaderboardPanel::RowTexts() const {
    std::vector<std::string> out;
    for (size_t i = 1; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        if (!r.root->activeSelf()) continue;
        // The threshold lies between the two alphas ShowScores sets, 0.22 for the player's row and
        // 0 for the others.
        bool mine = r.highlight && r.highlight->color.a > 0.1f;
        out.push_back(r.rank->text() + "|" + r.name->text() + "|" + r.score->text() + (mine ? "|own" : ""));
    }
    return out;
}

void LeaderboardPanel::OnOkButtonClick() { Hide(); }
void LeaderboardPanel::OnGlobalBackButtonClick() { Hide(); }

void LeaderboardPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<LeaderboardPanel>("LeaderboardPanel")
        .Inherit("BaseGUIPanel")
        .Field("statusText", &LeaderboardPanel::statusText);
    engine::EventBindings::Get().Add<LeaderboardPanel>("LeaderboardPanel", "OnOkButtonClick",
                                                       &LeaderboardPanel::OnOkButtonClick);
}

} // namespace drift
