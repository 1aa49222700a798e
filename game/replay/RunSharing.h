#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/framework/DependencyInjector.h"
#include "game/replay/ReplayShareCode.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace drift {

class DB;

// The COPY and PASTE buttons of the result and daily screens. Copy puts the run just raced on the
// clipboard as a share code; paste reads a friend's code and, when it is a run of today's daily
// challenge on this build, keeps it in the data directory as "replays/daily-YYYY-MM-DD-friend.drr".
// Anything else is refused with a message and changes nothing. Lives in those panels' templates;
// the shell tells it the build's simulation id, the data directory and each recorded run.
class RunSharing : public engine::Component, public DI::Injectable {
public:
    DI::Dependency<DB> dbManager;

    // A short note over the buttons ("Code copied"), gone after TOAST_SECONDS.
    engine::Ref<engine::GameObject> toastGO;
    engine::Ref<engine::Text> toastText;
    // "Friend's run: 1234" on the daily screen, when one is kept for today.
    engine::Ref<engine::Text> friendText;
    static constexpr float TOAST_SECONDS = 2.5f;

    static void Install(std::uint64_t simulationId, std::filesystem::path dataDir);
    // The run the recorder just finished (the one a result screen shows).
    static void OnRunRecorded(const std::string& replayBytes);

    void OnEnable() override;
    void OnDisable() override;
    void OnCopyButtonClick();
    void OnPasteButtonClick();
    // What a paste does with the clipboard's text (also the tests' way in).
    ReplayShareCode::Refusal AcceptFriendCode(const std::optional<std::string>& text);
    // A tap on an entry of the day's board: its run, fetched from the game server, becomes the
    // friend's run after the checks a pasted code gets.
    void FetchBoardGhost(const std::string& run);
    ReplayShareCode::Refusal AcceptFriendReplay(const std::string& replayBytes);

    static void Register();
    DI_DECLARE_DEPENDENCIES();

private:
    void ShowToast(const std::string& text);
    void ShowFriendRun();
    ReplayShareCode::Refusal KeepFriendRun(const std::optional<Replay>& run, const std::string& bytes,
                                           ReplayShareCode::Refusal why);
    engine::Task HideToastLater(long shownAt);
    long m_toastShownAt = 0;
};

} // namespace drift
