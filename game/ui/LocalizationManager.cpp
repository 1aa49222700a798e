/*
 * Keeps one table of translated texts for the current language and answers lookups by key.
 * SetLanguage reads the language's file through TryLoad, LoadLocales parses it into the table, and
 * onLanguageChanged then tells listeners to fetch their texts again. The table and current
 * language are static, while the instance, created on first use, has its dependencies injected.
 * Keys are lowercased both when stored and when looked up, so their case does not matter.
 */
#include "game/ui/LocalizationManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/DataLimits.h"
#include "engine/core/Log.h"
#include "game/services/ResHelper.h"

namespace drift {

engine::Event<> LocalizationManager::onLanguageChanged;

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: passing a negative char to tolower is undefined, and
    // bytes of non-ASCII UTF-8 text can be negative.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string Trim(std::string_view s) {
    // Including the carriage return lets files with Windows line endings parse the same way.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// Turns backslash-n into a line break and a double backslash into a single one; other sequences
// and a lone trailing backslash stay as written. Pairs are consumed left to right, so two
// backslashes followed by n give a backslash and the letter n.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[i + 1];
            if (n == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (n == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}
} // namespace

LocalizationManager::LocalizationManager() { DI::DependencyInjector::InjectObjectsInto(this); }

void LocalizationManager::CheckIfNeedToInit() {
    if (!s_instance) s_instance = std::make_unique<LocalizationManager>();
}

const std::map<SystemLanguage, std::string>& LocalizationManager::supportedLanguages() {
    static const std::map<SystemLanguage, std::string> m{{SystemLanguage::English, "ENGLISH"},
                                                         {SystemLanguage::Russian, "РУССКИЙ"}};
    return m;
}

const std::map<std::string, SystemLanguage>& LocalizationManager::countryCodeToSystemLanguge() {
    static const std::map<std::string, SystemLanguage> m{{"en", SystemLanguage::English},
                                                         {"us", SystemLanguage::English},
                                                         {"ru", SystemLanguage::Russian},
                                                         {"ua", SystemLanguage::Russian},
                                                         {"uz", SystemLanguage::Russian}};
    return m;
}

// FileNameOf lowercases these names to build the path, so changing one changes which file is
// loaded. Values outside the enum give an empty string.
const char* LocalizationManager::EnumName(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::Russian: return "Russian";
    case SystemLanguage::Turkish: return "Turkish";
    case SystemLanguage::Unknown: return "Unknown";
    }
    return "";
}

std::string LocalizationManager::FileNameOf(SystemLanguage language) {
    return "DB/GDDocsImport/" + Lower(EnumName(language));
}

SystemLanguage LocalizationManager::currentLanguage() { return s_currentLanguage; }

std::string LocalizationManager::GetLocale(std::string_view key) {
    // This only creates the instance; the table is filled by SetLanguage. Until then, or for an
    // unknown key, the caller gets the key back in its original case.
    CheckIfNeedToInit();
    if (!key.empty())
        if (auto it = s_locales.find(Lower(key)); it != s_locales.end()) return it->second.locale;
    return std::string(key);
}

bool LocalizationManager::TryLoad(SystemLanguage language) {
    std::string file = FileNameOf(language);
    auto text = ResHelper::Load<TextAsset>(file);
    if (!text) {
        engine::Log::Error("Cant load locales: " + file);
        return false;
    }
    // Both failure checks come before LoadLocales clears the table, so a missing or oversized file
    // leaves the previous texts in place.
    if (text->text.size() > engine::limits::MAX_LANGUAGE_FILE_BYTES) {
        engine::Log::Error("Cant load locales: " + file + " is over its bounds (" + std::to_string(text->text.size()) +
                           " bytes)");
        return false;
    }
    LoadLocales(s_locales, text->text);
    return true;
}

void LocalizationManager::SetLanguage(SystemLanguage newLanguage) {
    CheckIfNeedToInit();
    if (newLanguage == SystemLanguage::Unknown) {
        engine::Log::Warning("SetLanguage cant set SystemLanguage.Unknown");
        newLanguage = SystemLanguage::English;
    }
    s_currentLanguage = newLanguage;
    InterfaceLanguage::Set(newLanguage);
    // On failure the default language is selected and loaded instead. If that fails as well,
    // listeners are not notified.
    if (!TryLoad(newLanguage)) {
        s_currentLanguage = defaultLanguage;
        InterfaceLanguage::Set(defaultLanguage);
        if (!TryLoad(defaultLanguage)) return;
    }
    // Raised after the table is replaced, so listeners that look texts up here get the new
    // language.
    onLanguageChanged.Raise();
}

void LocalizationManager::LoadLocales(std::map<std::string, LocaleHolder>& locales, const std::string& text) {
    locales.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        // Going one past the size ends the loop after the last line, even when the file has no
        // final line break.
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        // Splits at the first equals sign, so a value may contain more: "Title = A=B" is stored as
        // key "title" with value "A=B".
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Lower(Trim(std::string_view(t).substr(0, eq)));
        if (key.empty()) continue;
        // A repeated key overwrites the earlier entry, and an empty value is stored as an empty
        // text. Trimming comes before unescaping, so a line break written as an escape at the end
        // of a value survives.
        locales[key] = LocaleHolder{Unescape(Trim(std::string_view(t).substr(eq + 1)))};
    }
}

// A stored choice wins if it is one of the three real languages. Otherwise the first two letters
// of the locale decide, and anything but "ru", including an empty locale, gives English.
SystemLanguage LocalizationManager::ChooseStartupLanguage(int storedLanguage, std::string_view systemLocale) {
    auto stored = static_cast<SystemLanguage>(storedLanguage);
    if (stored == SystemLanguage::English || stored == SystemLanguage::Russian || stored == SystemLanguage::Turkish)
        return stored;
    // "ru_RU.UTF-8" -> "ru"
    std::string code = Lower(systemLocale.substr(0, std::min<size_t>(2, systemLocale.size())));
    if (code == "en") return SystemLanguage::English;
    if (code == "ru") return SystemLanguage::Russian;
    return SystemLanguage::English;
}

std::string LocalizationManager::SystemLocaleFromEnvironment() {
    // Follows the usual POSIX precedence, with a variable set to an empty string treated as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return {};
}

void LocalizationManager::ResetForTests() {
    s_instance.reset();
    s_locales.clear();
    s_currentLanguage = SystemLanguage{};
    onLanguageChanged.Clear();
}

} // namespace drift
