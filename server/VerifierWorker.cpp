/*
 * Takes verification jobs from the store one at a time, replays each through the verifier and
 * records what came of it. Run loops over RunOnce until the stop flag is set, pausing when there
 * is no work or the store fails. The same flag is passed into the verifier, so a long replay can
 * break off and its job go back to the queue.
 */
#include "VerifierWorker.h"

#include "engine/core/Hex.h"

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace drift::server {

// Host and pid together, as in "alpha:4211", tell apart workers on several machines that share a
// store. The buffer is zeroed and one byte is held back, so the name stays terminated even when
// cut short.
std::string VerifierName(int pid) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return std::string(host) + ":" + std::to_string(pid);
}

// True means a job was taken, even if it was refused or given back; false tells Run to pause.
bool VerifierWorker::RunOnce(const std::atomic<bool>& stop) {
    if (!m_store.HasClaimableJob(STALE_AFTER)) return false;
    auto job = m_store.ClaimJob(m_name, STALE_AFTER);
    // Another worker can win the job between the check and the claim.
    if (!job) return false;
    auto started = std::chrono::steady_clock::now();
    auto bytes = engine::FromHex(job->replayHex);
    VerifyOutcome v;
    if (!bytes)
        v.reason = "the replay cannot be read";
    else
        v = m_verifier.Verify(job->day, *bytes, [&] { return stop.load(); });
    if (v.interrupted) {
        m_store.ReleaseJob(job->id, m_name); // the next worker takes it from the start
        return true;
    }
    // A run is present only when the replay was verified; otherwise the score is 0. Unreadable hex
    // also ends up here, as a refusal, so it is not queued again.
    JobOutcome outcome{v.run.has_value(), v.run ? v.run->score : 0, v.reason};
    bool recorded = m_store.FinishJob(job->id, m_name, outcome);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (!recorded)
        std::fprintf(stderr, "%s run %s: another verifier had taken it over\n", Store::NowText().c_str(),
                     job->id.c_str());
    else if (outcome.verified)
        std::fprintf(stderr, "%s run %s of %s verified: score %lld (%.0f ms)\n", Store::NowText().c_str(),
                     job->id.c_str(), job->day.c_str(), static_cast<long long>(outcome.score), ms);
    else
        std::fprintf(stderr, "%s run %s of %s refused: %s (%.0f ms)\n", Store::NowText().c_str(),
                     job->id.c_str(), job->day.c_str(), outcome.reason.c_str(), ms);
    // An outcome that came too late is not counted, since the job now belongs to another worker.
    if (recorded) ++(outcome.verified ? m_verified : m_refused);
    return true;
}

void VerifierWorker::Run(const std::atomic<bool>& stop) {
    while (!stop) {
        bool worked = false;
        try {
            worked = RunOnce(stop);
        } catch (const DatabaseError& e) {
            std::fprintf(stderr, "verifier %s: store error: %s\n", m_name.c_str(), e.what());
            // Waits twenty polls in short naps rather than one long sleep, so that a stop request
            // is noticed between them.
            for (int i = 0; i < 20 && !stop; ++i)
                std::this_thread::sleep_for(IDLE_POLL);
        }
        // After a job there is no pause, so a backlog is worked off without gaps.
        if (!worked) std::this_thread::sleep_for(IDLE_POLL);
    }
}

} // namespace drift::server
