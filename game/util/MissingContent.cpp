/*
 * Every report is logged, but only the first is kept and raised as the event, so failures that
 * follow from it cannot hide the cause.
 */
#include "game/util/MissingContent.h"

#include "engine/core/Log.h"

namespace drift {

namespace {
std::string& First() {
    static std::string reason;
    return reason;
}
bool g_reported = false;
} // namespace

void MissingContent::Report(const std::string& reason) {
    engine::Log::Error("Missing content: " + reason);
    if (g_reported) return;
    // Set before the event is raised, so a handler that reports again only logs.
    g_reported = true;
    First() = reason;
    onReported().Raise(reason);
}

bool MissingContent::Reported() { return g_reported; }

const std::string& MissingContent::FirstReason() { return First(); }

engine::Event<const std::string&>& MissingContent::onReported() {
    static engine::Event<const std::string&> e;
    return e;
}

void MissingContent::ResetForTests() {
    g_reported = false;
    First().clear();
}

} // namespace drift
