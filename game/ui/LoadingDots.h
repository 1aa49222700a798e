#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace drift {

// The loading screen's animated "Loading..." line: 0 to 3 dots, changing every 0.2 s of game time.
// loadingString is looked up as a text key first, so the line follows the interface language; a
// string that is no key shows as it is.
class LoadingDots : public engine::Component {
public:
    std::string loadingString;
    engine::Ref<engine::Text> loadingText;

    static int DotsAt(float gameTime);
    void Update() override;

    static void Register();
};

} // namespace drift
