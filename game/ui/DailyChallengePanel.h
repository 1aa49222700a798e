#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/ui/BaseGUIPanel.h"
#include "game/ui/DailyBoard.h"

namespace engine {
class GameObject;
class Image;
class Text;
} // namespace engine

namespace drift {

class DB;

// The garage of the daily challenge: the day, the day's best, what an attempt pays, that every
// player drives the same car, and the day's board from the game server (loaded as the card opens). Shown by the garage canvas while the race scene holds the daily road;
// its back button (and the back key) returns to the campaign's garage.
class DailyChallengePanel : public BaseGUIPanel {
public:
    DI::Dependency<DB> dbManager;

    engine::Ref<engine::Text> dateText, bestText, rewardText, carText;
    // Loading, offline or an empty board; hidden while the board's rows show.
    engine::Ref<engine::Text> boardStatusText;

    // The garage's DAILY button: today's (UTC) challenge in the race scene, for one visit.
    static void OpenToday();
    // Back to the campaign's garage.
    static void LeaveDaily();
    // After a race of a challenge opened by the button, the next garage is the campaign's again
    // (`--daily` keeps every race of the run on that day).
    static void AfterDailyRace();

    void OnEnable() override;
    // What the board's rows say (tests read it): "rank|name|score|own".
    std::vector<std::string> BoardRowTexts() const;
    // A tap on a row of today's board asks for that entry's run as the friend's ghost (its `run`).
    engine::Event<const std::string&> onGhostRequested;
    void OnBoardRowClick(int row);
    void OnBackButtonClick();
    void OnGlobalBackButtonClick() override;

    static void Register();
    DI_DECLARE_DEPENDENCIES();

private:
    struct Row {
        engine::GameObject* root = nullptr;
        engine::Text *rank = nullptr, *name = nullptr, *score = nullptr;
        engine::Image* highlight = nullptr;
    };
    void FindRows();
    void ShowBoard();

    DailyBoard m_board;
    std::vector<Row> m_rows;
};

} // namespace drift
