/*
 * Holds the version strings; DisplayText joins version and androidBundleVersionCode, leaving out
 * iOSBuildNumber.
 */
#include "game/services/CurrentBundleVersion.h"

namespace drift {

const std::string CurrentBundleVersion::version = "0.155";
const std::string CurrentBundleVersion::iOSBuildNumber = "0";
const std::string CurrentBundleVersion::androidBundleVersionCode = "155";

} // namespace drift
