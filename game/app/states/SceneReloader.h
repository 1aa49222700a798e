#pragma once
#include "engine/core/Component.h"
#include "engine/core/Task.h"

namespace drift {

// Reloads the current scene from scratch through the scene "Empty" (the test screen's reset).
class SceneReloader : public engine::Component {
public:
    static void Reload();
    void Start() override;

private:
    engine::Task Run();
};

} // namespace drift
