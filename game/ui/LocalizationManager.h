#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "game/framework/DependencyInjector.h"
#include "game/util/InterfaceLanguage.h"

namespace drift {

struct LocaleHolder {
    std::string locale;
};

// The current language and its table from text keys to display texts. A key missing from the
// table is shown as the key itself, so the interface degrades to its keys, never to empty text.
// Language files are "DB/GDDocsImport/<language>": one "key = text" per line ("#" starts a
// comment line, "\n" in a text is a line break).
class LocalizationManager : public DI::Injectable {
public:
    LocalizationManager();

    static std::string GetLocale(std::string_view key);
    static void SetLanguage(SystemLanguage newLanguage);
    static SystemLanguage currentLanguage();
    static engine::Event<> onLanguageChanged;

    static constexpr SystemLanguage defaultLanguage = SystemLanguage::English;
    static const std::map<SystemLanguage, std::string>& supportedLanguages();
    static const std::map<std::string, SystemLanguage>& countryCodeToSystemLanguge();

    // The language to start in: the stored choice when there is one, else the system language
    // when the game has it, else English.
    static SystemLanguage ChooseStartupLanguage(int storedLanguage, std::string_view systemLocale);
    // The system locale from the environment (LC_ALL, LC_MESSAGES, LANG).
    static std::string SystemLocaleFromEnvironment();

    static void LoadLocales(std::map<std::string, LocaleHolder>& locales, const std::string& text);
    static std::string FileNameOf(SystemLanguage language);
    static const char* EnumName(SystemLanguage language);

    // Test support.
    static void ResetForTests();

private:
    static void CheckIfNeedToInit();
    static bool TryLoad(SystemLanguage language);

    static inline std::unique_ptr<LocalizationManager> s_instance;
    static inline SystemLanguage s_currentLanguage = SystemLanguage{};
    static inline std::map<std::string, LocaleHolder> s_locales;
};

} // namespace drift
