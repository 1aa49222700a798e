/*
 * Runs once in Awake: reads the stored choice and the system locale, lets LocalizationManager pick
 * a language from the two, logs all three and applies the result.
 */
#include "game/ui/StartupLanguage.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/framework/DependencyInjector.h"
#include "game/progress/SettingsManager.h"
#include "game/ui/LocalizationManager.h"
#include "game/util/Format.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(StartupLanguage, DI::Injectable, settingsManager)

void StartupLanguage::Awake() {
    // Has to come first, since settingsManager is read right below.
    DI::DependencyInjector::MakeDependenciesInjected(this);
    SettingsManager* settings = settingsManager.get();
    // Without a settings manager, Unknown is passed on as the stored value, so a language is still
    // chosen and set.
    int stored = settings ? int(settings->selectedLanguage()->GetValue()) : int(SystemLanguage::Unknown);
    std::string locale = LocalizationManager::SystemLocaleFromEnvironment();
    SystemLanguage language = LocalizationManager::ChooseStartupLanguage(stored, locale);
    engine::Log::Info(Format("Startup language: {0} (stored {1}, system locale \"{2}\")",
                             LocalizationManager::EnumName(language), stored, locale));
    LocalizationManager::SetLanguage(language);
}

void StartupLanguage::Register() { engine::ComponentRegistry::Get().Add<StartupLanguage>("StartupLanguage"); }

} // namespace drift
