#pragma once
#include "engine/core/Component.h"

namespace drift {

// Rebinds the materials under its object to this platform's shaders of the same names: content
// packed on another machine carries shader objects that do not draw here.
class ReApplyShaders : public engine::Component {
public:
    void Start() override;

    static void Register();
};

} // namespace drift
