#pragma once
#include <exception>

namespace drift {

// Reports failures of the preference storage to the log. Never throws.
class ErrorReporter {
public:
    static void ReportPrefsError(const std::exception& e);
    // The exception in flight (call from a catch block).
    static void ReportPrefsError();
};

} // namespace drift
