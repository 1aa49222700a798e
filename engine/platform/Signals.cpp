/*
 * Turns SIGTERM and SIGINT into a flag that the program polls through QuitRequested(); the handler
 * itself just records the signal and restores default handling.
 */
#include "engine/platform/Signals.h"

#include <csignal>

namespace engine {

namespace {
volatile std::sig_atomic_t g_quitSignal = 0;

extern "C" void OnQuitSignal(int signal) {
    g_quitSignal = signal;
    // The next one takes the default action (ends the process).
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}
} // namespace

void Signals::InstallQuitHandlers() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets interrupted system calls that support it resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool Signals::QuitRequested() { return g_quitSignal != 0; }

void Signals::ClearForTests() { g_quitSignal = 0; }

} // namespace engine
