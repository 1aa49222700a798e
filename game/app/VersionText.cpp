/*
 * Fills the label once on start from the constants in CurrentBundleVersion; without a label it
 * does nothing. MakeText is static and needs no component, so the format can be used alone.
 */
#include "game/app/VersionText.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "game/services/CurrentBundleVersion.h"

namespace drift {

std::string VersionText::MakeText(const std::string& version, const std::string& buildNumber) {
    return version + "[" + buildNumber + "]";
}

void VersionText::Start() {
    if (engine::Text* t = text.get())
        t->SetText(MakeText(CurrentBundleVersion::version, CurrentBundleVersion::androidBundleVersionCode));
}

void VersionText::Register() {
    engine::ComponentRegistry::Get().Add<VersionText>("VersionText").Field("text", &VersionText::text);
}

} // namespace drift
