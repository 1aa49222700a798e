#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drift::server {

// What re-simulating a submitted daily-challenge replay established: the score the server computed
// itself, never one the client claimed.
struct VerifiedRun {
    std::int64_t score = 0;
};

struct VerifyOutcome {
    std::optional<VerifiedRun> run; // set when the replay re-simulated to its own summary
    std::string reason;             // why it was refused otherwise
};

// Turns the bytes of a replay for one day into a verified run or a refusal.
class ReplayVerifier {
public:
    virtual ~ReplayVerifier() = default;
    virtual VerifyOutcome Verify(const std::string& date, const std::vector<std::uint8_t>& replay) = 0;
};

} // namespace drift::server
