#pragma once
// Re-simulates recorded races in a game booted once, headless, on a progress that lives only in
// memory: what a verifying server runs. The engine belongs to the process, so there is at most one of
// these per process; it boots on the first replay and stays booted for the next ones.
#include "game/replay/ReplayPlayer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace drift {

class HeadlessReplayer {
public:
    // `assets`: the game's content; `scratchDir`: a folder of this process's own for the engine's log
    // (created, and removed again with this object).
    HeadlessReplayer(std::filesystem::path assets, std::filesystem::path scratchDir);
    ~HeadlessReplayer();
    HeadlessReplayer(const HeadlessReplayer&) = delete;
    HeadlessReplayer& operator=(const HeadlessReplayer&) = delete;

    // The design document the game runs on (empty when the content has none) and the build's
    // simulation id from it.
    const std::string& designDocument() const { return m_document; }
    std::uint64_t simulationId() const { return m_simulationId; }

    // Plays one replay to its verdict: Error when it cannot be played (unreadable, foreign, the race
    // never started, or `stop` answered true between two frames), otherwise Match or Mismatch with the
    // replayed outcome.
    ReplayVerdict Play(const std::string& bytes, const std::function<bool()>& stop = {});

private:
    struct Booted;
    void Boot();

    std::filesystem::path m_assets;
    std::filesystem::path m_scratch;
    std::string m_document;
    std::uint64_t m_simulationId = 0;
    std::unique_ptr<Booted> m_booted;
};

} // namespace drift
