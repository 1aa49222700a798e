#pragma once
// Plays replays one after another in one booted game and tells each verdict. The engine is booted
// once (the first replay starts from the start scene, later ones rebuild the race scene), so checking
// many costs little more than their races.
//
// For a verifier (the leaderboard server re-simulates natively): boot the game headless with
// AppConfig::memoryPreferences (a replay never touches stored progress), register the game as the
// program does, then
//     ReplaySession session;
//     session.onVerdict = [](std::size_t i, const GameController* gc, const ReplayVerdict& v) { ... };
//     std::string why;
//     if (!session.Add(bytes, designDocumentText, why)) -> refuse it (unreadable or foreign: `why`)
//     session.Install(app);   // engine system, scripted finger and frame clock
//     run app.Run(), or app.Frame(app.FrameClockDelta(1.0 / 60)) (Frame alone ignores the replay's frame
//     times), until session.done(); session.Uninstall(app).
// `ReplayVerdict::Line()` is the verdict line; `outcome` the replayed result.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/ScriptedInput.h"
#include "engine/platform/PlatformWindow.h"
#include "game/replay/ReplayPlayer.h"

namespace engine {
class Application;
}

namespace drift {

class ReplaySession : public engine::EngineSystem {
public:
    ReplaySession();

    // Queues a replay; false with `error` when it cannot be played by this build at all.
    bool Add(const std::string& bytes, const std::string& designDocument, std::string& error);
    std::size_t size() const { return m_players.size(); }
    bool done() const { return m_current >= m_players.size(); }
    const ReplayPlayer& player(std::size_t i) const { return *m_players[i]; }

    // Told for each replay in turn, in the frame its race ended (the controller null when it failed).
    std::function<void(std::size_t index, const GameController*, const ReplayVerdict&)> onVerdict;

    void Install(engine::Application& app);
    void Uninstall(engine::Application& app);

    void BeforeUpdate() override;
    void Render() override;

private:
    void Advance();

    std::vector<std::unique_ptr<ReplayPlayer>> m_players;
    std::size_t m_current = 0;
    engine::ScriptedInput m_input;
};

} // namespace drift
