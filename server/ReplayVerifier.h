#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace drift::server {

// What re-simulating a submitted daily-challenge replay established: the score the server computed
// itself, never one the client claimed.
struct VerifiedRun {
    std::int64_t score = 0;
};

struct VerifyOutcome {
    std::optional<VerifiedRun> run; // set when the replay re-simulated to its own summary
    std::string reason;             // why it was refused otherwise
    bool interrupted = false;       // `stop` cut it short: no verdict, the job is someone else's again
};

// Turns the bytes of a replay for one day ("YYYY-MM-DD") into a verified run or a refusal. `stop` is
// asked now and then during a long verification.
class ReplayVerifier {
public:
    virtual ~ReplayVerifier() = default;
    virtual VerifyOutcome Verify(const std::string& date, const std::string& replay,
                                 const std::function<bool()>& stop) = 0;
};

} // namespace drift::server
