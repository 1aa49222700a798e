#include "game/app/VersionText.h"

#include "engine/ui/Text.h"
#include "game/services/CurrentBundleVersion.h"

namespace drift {

std::string VersionText::MakeText(const std::string& version, const std::string& buildNumber) {
    return version + "[" + buildNumber + "]";
}

void VersionText::Start() {
    if (engine::Text* t = text.get())
        t->text = MakeText(CurrentBundleVersion::version, CurrentBundleVersion::androidBundleVersionCode);
}

} // namespace drift
