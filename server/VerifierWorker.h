#pragma once
#include "ReplayVerifier.h"
#include "Store.h"

#include <atomic>
#include <chrono>
#include <string>

namespace drift::server {

// A worker's name in the jobs it claims: its machine and process, unique among all that share a store.
std::string VerifierName(int pid);

// Takes verification jobs from the store one at a time, has them verified and records the outcome
// (a verified run on the day's board). Any number of workers, in any processes, share one store.
class VerifierWorker {
public:
    // A claim older than this is taken to be of a worker that died; well over the longest replay.
    static constexpr std::chrono::seconds STALE_AFTER{300};
    static constexpr std::chrono::milliseconds IDLE_POLL{50};

    VerifierWorker(Store& store, ReplayVerifier& verifier, std::string name)
        : m_store(store), m_verifier(verifier), m_name(std::move(name)) {}

    // One job, when there is one: true when a job was taken.
    bool RunOnce(const std::atomic<bool>& stop);
    // Jobs until `stop`; a store that does not answer is tried again a second later.
    void Run(const std::atomic<bool>& stop);

    long verified() const { return m_verified; }
    long refused() const { return m_refused; }

private:
    Store& m_store;
    ReplayVerifier& m_verifier;
    std::string m_name;
    long m_verified = 0;
    long m_refused = 0;
};

} // namespace drift::server
