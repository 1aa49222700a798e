#pragma once
#include "engine/core/Ref.h"
#include "game/ui/BaseGUIPanel.h"

namespace engine {
class Text;
}

namespace drift {

class DB;

// The garage of the daily challenge: the day, the day's best, what an attempt pays and that every
// player drives the same car. Shown by the garage canvas while the race scene holds the daily road;
// its back button (and the back key) returns to the campaign's garage.
class DailyChallengePanel : public BaseGUIPanel {
public:
    DI::Dependency<DB> dbManager;

    engine::Ref<engine::Text> dateText, bestText, rewardText, carText;

    // The garage's DAILY button: today's (UTC) challenge in the race scene, for one visit.
    static void OpenToday();
    // Back to the campaign's garage.
    static void LeaveDaily();
    // After a race of a challenge opened by the button, the next garage is the campaign's again
    // (`--daily` keeps every race of the run on that day).
    static void AfterDailyRace();

    void OnEnable() override;
    void OnBackButtonClick();
    void OnGlobalBackButtonClick() override;

    static void Register();
    DI_DECLARE_DEPENDENCIES();
};

} // namespace drift
