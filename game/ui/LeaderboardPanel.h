#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/GameServices.h"
#include "game/ui/BaseGUIPanel.h"

namespace engine {
class Text;
class Image;
class GameObject;
} // namespace engine

namespace drift {

// The RANKS screen: the best ten of a leaderboard and the player's own place, or a clear message when
// the board cannot be had. Shown when the game services ask for the leaderboard screen; the board
// arrives asynchronously and the panel shows "loading" until then.
class LeaderboardPanel : public BaseGUIPanel {
public:
    static constexpr int TOP_COUNT = 10;

    engine::Ref<engine::Text> statusText;

    // Shows the panel for the game services' leaderboard requests from now on.
    static void Install();
    void Load(const std::string& leaderboardId);
    // What a row says (tests read it): "rank|name|score|own".
    std::vector<std::string> RowTexts() const;
    void OnOkButtonClick();
    void OnGlobalBackButtonClick() override;

    using BaseGUIPanel::Show;
    static void Register();

private:
    struct Row {
        engine::GameObject* root = nullptr;
        engine::Text* rank = nullptr;
        engine::Text* name = nullptr;
        engine::Text* score = nullptr;
        engine::Image* highlight = nullptr;
    };
    void FindRows();
    void ShowScores(const std::vector<engine::LeaderboardScore>& scores);
    void ShowStatus(const std::string& key);

    std::vector<Row> m_rows; // the header row first, then TOP_COUNT rows, then the player's own
    // Answers that arrive after the panel is gone find this expired.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    int m_request = 0;
};

} // namespace drift
