/*
 * Runs queued ReplayPlayers one at a time, passing the engine's frame calls, finger and clock to
 * the player at m_current. Advance moves that index past finished players, and the session is done
 * once it reaches the end. Replays have to be added before the engine runs into that end.
 */
#include "game/replay/ReplaySession.h"

#include "engine/platform/Application.h"

namespace drift {

ReplaySession::ReplaySession() {
    m_input.SetPolicy([this](long, engine::Vector2& position) {
        return !done() && m_players[m_current]->Held(position);
    });
}

bool ReplaySession::Add(const std::string& bytes, const std::string& designDocument, std::string& error) {
    auto player = std::make_unique<ReplayPlayer>(bytes, designDocument);
    if (!player->ready()) {
        error = player->verdict().error;
        return false;
    }
    const std::size_t index = m_players.size();
    // The index stays valid because players are only ever appended.
    player->onRaceEnded = [this, index](const GameController* gc, const ReplayVerdict& v) {
        if (onVerdict) onVerdict(index, gc, v);
    };
    m_players.push_back(std::move(player));
    return true;
}

// The engine keeps a pointer to this session and its input, so the session must stay alive and in
// place until Uninstall.
void ReplaySession::Install(engine::Application& app) {
    app.AddSystem(this);
    app.SetScriptedInput(&m_input);
    app.SetFrameClock([this](double measured) { return done() ? measured : m_players[m_current]->NextDelta(measured); });
}

void ReplaySession::Uninstall(engine::Application& app) {
    app.RemoveSystem(this);
    app.SetScriptedInput(nullptr);
    app.SetFrameClock(nullptr);
}

void ReplaySession::Advance() {
    while (!done() && m_players[m_current]->done()) ++m_current;
}

void ReplaySession::BeforeUpdate() {
    Advance();
    if (!done()) m_players[m_current]->BeforeUpdate();
    // A player may finish or fail during its own update; moving on here keeps Render from reaching
    // a finished one.
    Advance();
}

void ReplaySession::Render() {
    if (!done()) m_players[m_current]->Render();
    Advance();
}

} // namespace drift
