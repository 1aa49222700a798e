#pragma once

namespace drift {

// Language numbers of the platform, as the "selectedLanguage" preference stores them. The zero value
// is none of these: it stands for "no language chosen yet".
enum class SystemLanguage : int {
    English = 10,
    Russian = 30,
    Turkish = 37,
    Unknown = 42,
};

// The language the interface currently shows; localization sets it, text helpers read it.
// Safe to read from any thread.
class InterfaceLanguage {
public:
    static SystemLanguage Current();
    static void Set(SystemLanguage language);
};

} // namespace drift
