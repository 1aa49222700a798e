#pragma once
#include <string>

namespace drift {

// The build's version strings, shown by the version label as 0.155[155].
struct CurrentBundleVersion {
    static const std::string version;
    static const std::string iOSBuildNumber;
    static const std::string androidBundleVersionCode;
    static std::string DisplayText() { return version + "[" + androidBundleVersionCode + "]"; }
};

} // namespace drift
