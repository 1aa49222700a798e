#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace drift {

// Writes the build's version into a label, as 1.4[27] (version, then the Android build number).
class VersionText : public engine::Component {
public:
    engine::Ref<engine::Text> text;

    static std::string MakeText(const std::string& version, const std::string& buildNumber);

    void Start() override;

    static void Register();
};

} // namespace drift
