/*
 * Picks the next button the autopilot taps outside the race itself, at most one per call. NextTap
 * tries the dialogs first, then the result screen, then the garage before the start. The result
 * video, the offer video and an upgrade get one try each per GameController, and a different
 * controller opens those tries again. While a video is pending, the buttons of its screen are left
 * alone until it pays or the patience runs out.
 */
#include "game/app/AutopilotMenus.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"
#include "game/services/AdsManager.h"
#include "game/ui/ButtonLocator.h"
#include "game/ui/CarUpgradeButton.h"

#include <climits>

namespace drift {

namespace {
// A video that has not paid within this many frames is taken as failed.
constexpr long VIDEO_PATIENCE_FRAMES = 600;
// Frames between two presses, so the screen has answered the first.
constexpr long FRAMES_BETWEEN_TAPS = 8;
UserDataController* Progress() {
    auto* gd = DI::DependencyInjector::Resolve<GDManager>();
    return gd ? gd->userDataController() : nullptr;
}
} // namespace

// Taps go through here so that the spacing in NextTap counts from the latest one. A tap at frame
// 100 is held for two frames and released at 102, and the next can come at 108.
std::optional<AutopilotMenus::Tap> AutopilotMenus::Press(long frame, engine::Vector2 at) {
    m_lastTapFrame = frame;
    return Tap{at, 2};
}

std::optional<AutopilotMenus::Tap> AutopilotMenus::NextTap(long frame, const GameController* gc) {
    if (frame - m_lastTapFrame < FRAMES_BETWEEN_TAPS) return std::nullopt;
    // Nothing it answers opens mid-race, and looking for buttons every frame is most of its cost.
    if (gc && gc->currentState() == GameState::Racing) return std::nullopt;
    if (auto accept = ButtonLocator::ScreenCenterOf("AcceptButton")) return Press(frame, *accept);
    // A notice (progress damaged, progress not saved) is read and closed, as a player would; it covers
    // the garage until then.
    if (auto ok = ButtonLocator::ScreenCenterOf("Ok")) return Press(frame, *ok);

    if (gc && gc->currentState() == GameState::RaceFinished) {
        if (gc != m_resultOf) {
            m_resultOf = gc;
            m_resultVideoFrame = -1;
        }
        if (m_resultVideoFrame < 0 && AdsManager::IsAdvertismentReady())
            if (auto video = ButtonLocator::ScreenCenterOf("VideoButton")) {
                m_resultVideoFrame = frame;
                return Press(frame, *video);
            }
        // Payment is not checked here, unlike in the garage: after a video press at frame 1000,
        // the claim button is first looked for at frame 1600.
        if (m_resultVideoFrame >= 0 && frame - m_resultVideoFrame < VIDEO_PATIENCE_FRAMES)
            return std::nullopt;
        if (auto claim = ButtonLocator::ScreenCenterOf("ClaimButton")) return Press(frame, *claim);
        return std::nullopt;
    }
    if (!gc || !gc->RideInitComplete || gc->currentState() != GameState::Prestart) return std::nullopt;

    if (gc != m_garageOf) {
        m_garageOf = gc;
        m_upgradeTried = false;
        m_offerVideoFrame = -1;
        m_garageVideoFrame = -1;
    }
    if (m_garageVideoFrame >= 0) {
        // WaitForVideo sets the frame and the check together, so there is a check to call whenever
        // the frame is set. Running out of patience clears the wait just as payment does.
        if (!m_garageVideoPaid() && frame - m_garageVideoFrame < VIDEO_PATIENCE_FRAMES) return std::nullopt;
        m_garageVideoFrame = -1;
    }
    UserDataController* progress = Progress();
    if (auto watch = ButtonLocator::ScreenCenterOf("WatchButton")) {
        if (m_offerVideoFrame < 0 && AdsManager::IsAdvertismentReady()) {
            m_offerVideoFrame = frame;
            // The offer counts as paid once its own button can no longer be found.
            WaitForVideo(frame, [] { return !ButtonLocator::ScreenCenterOf("WatchButton"); });
            return Press(frame, *watch);
        }
        // Reached when no video is ready or the offer's one try is used up. Without a close
        // button, control goes on to the upgrades.
        if (auto close = ButtonLocator::ScreenCenterOf("GetCarClose")) return Press(frame, *close);
    }
    // The daily challenge's car and levels are the design data's: nothing to buy for it.
    if (!m_upgradeTried && progress && !gc->isDaily())
        if (auto upgrade = CheapestNextUpgrade(AdsManager::IsAdvertismentReady())) {
            // Set at the press, whatever comes of it. While no upgrade qualifies it stays false,
            // so the search runs again on later calls.
            m_upgradeTried = true;
            if (upgrade->video) {
                const int car = progress->LastSelectedCarId;
                const UpgradeType type = upgrade->type;
                // The level from before the press is kept by value, as the check runs in later
                // frames: from level 2, the wait ends at level 3. It also ends if the user data is
                // gone.
                const int level = progress->GetCurrentUpgradeLvl(car, type);
                WaitForVideo(frame, [car, type, level] {
                    UserDataController* p = Progress();
                    return !p || p->GetCurrentUpgradeLvl(car, type) > level;
                });
            }
            return Press(frame, upgrade->position);
        }
    return std::nullopt;
}

void AutopilotMenus::WaitForVideo(long frame, std::function<bool()> paid) {
    m_garageVideoFrame = frame;
    m_garageVideoPaid = std::move(paid);
}

// Finds the cheapest next level among the upgrade buttons for the selected car. A video ranks as
// price 0 and so beats a gem price: with 300 gems and prices of 500, 200 and a video, it takes the
// video if one is ready, otherwise the 200.
std::optional<AutopilotMenus::Upgrade> AutopilotMenus::CheapestNextUpgrade(bool videoReady) {
    auto* db = DI::DependencyInjector::Resolve<DB>();
    UserDataController* progress = Progress();
    if (!progress || !db) return std::nullopt;
    int best = INT_MAX;
    std::optional<Upgrade> choice;
    for (CarUpgradeButton* button : engine::World::Get().FindObjectsOfType<CarUpgradeButton>()) {
        const CarUpgrade* upgrade = db->GetCarUpgrade(button->type);
        if (!upgrade) continue;
        int level = progress->GetCurrentUpgradeLvl(progress->LastSelectedCarId, button->type);
        if (level >= upgrade->maxLvl) continue;
        int price = upgrade->GetGemsPriceForLvl(level + 1);
        const bool video = price == CarUpgrade::WATCH_VIDEO_PRICE;
        if (video && !videoReady) continue;
        int gems = video ? 0 : price;
        if (!video && (price <= 0 || price > progress->hardMoney())) continue;
        // On equal prices the first button found stays the choice.
        if (gems >= best) continue;
        auto centre = ButtonLocator::PressableCenter(button->gameObject());
        // `best` is lowered only after this test, so a cheap button that cannot be pressed does
        // not shut out a dearer one that can.
        if (!centre) continue;
        best = gems;
        choice = Upgrade{*centre, button->type, video};
    }
    return choice;
}

} // namespace drift
