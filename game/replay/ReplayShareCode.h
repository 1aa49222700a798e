#pragma once
// A run as a short text a player can paste into a chat: "DRR1-" then the replay file's bytes,
// compressed (a small adaptive range coder of our own, the same in every build) and base64url-encoded without
// padding. Reading one checks it as strictly as a replay file, and more: a friend's code must be a
// run of today's daily challenge on this build.
#include "game/race/DailyChallenge.h"
#include "game/replay/Replay.h"

#include <cstdint>
#include <optional>
#include <string>

namespace drift {

class ReplayShareCode {
public:
    // Why a pasted code was refused; the screens word each one for the player.
    enum class Refusal {
        None,
        Empty,
        TooLong,
        NotACode,
        Damaged,
        OtherBuild,
        NotDaily,
        OtherDay,
        OtherChallenge
    };
    static const char* RefusalName(Refusal why);

    static constexpr const char* PREFIX = "DRR1-";
    // Longer pasted texts are refused before anything is decoded.
    static constexpr std::size_t MAX_CODE_CHARS = 64 * 1024;

    static std::string Encode(const std::string& replayBytes);
    // The replay file's bytes, or nullopt with the reason.
    static std::optional<std::string> Decode(const std::string& code, Refusal& why);

    // A friend's run of `today`: decoded, read as a replay and checked against this build (simulation
    // id), the day (date, road seed, and the road's hash when the caller has today's road), and the
    // day's car and levels. The replay's bytes come back in `bytes`.
    static std::optional<Replay> ReadFriendRun(const std::string& code, std::uint64_t simulationId,
                                               const DailyChallenge& today,
                                               std::optional<std::uint64_t> todaysRoadHash,
                                               std::string& bytes, Refusal& why);

    // The same checks on a replay file's bytes (a board entry's run fetched from the game server).
    static std::optional<Replay> CheckFriendRun(const std::string& replayBytes, std::uint64_t simulationId,
                                                const DailyChallenge& today,
                                                std::optional<std::uint64_t> todaysRoadHash, Refusal& why);

    // The compressor on its own (its output starts with the original length).
    static std::string Compress(const std::string& bytes);
    static std::optional<std::string> Decompress(const std::string& packed, std::size_t maxBytes);
};

} // namespace drift
