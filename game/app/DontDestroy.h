#pragma once
#include "engine/core/Component.h"

namespace drift {

// Keeps its object (and everything under it) alive across scene loads.
class DontDestroy : public engine::Component {
public:
    void Awake() override;

    static void Register();
};

} // namespace drift
