/*
 * Logs storage failures and swallows anything thrown while describing or logging them, so a report
 * cannot replace the original problem.
 */
#include "game/services/ErrorReporter.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"

namespace drift {

void ErrorReporter::ReportPrefsError(const std::exception& e) {
    try {
        // Only an engine::Error supplies a stack trace; other exceptions are logged with an empty
        // one.
        const auto* ee = dynamic_cast<const engine::Error*>(&e);
        engine::Log::Error(engine::DescribeException(e), ee ? ee->stackTrace() : std::string{});
    } catch (...) {
    }
}

void ErrorReporter::ReportPrefsError() {
    try {
        engine::Log::Error(engine::DescribeCurrentException(), engine::CurrentExceptionStack());
    } catch (...) {
    }
}

} // namespace drift
