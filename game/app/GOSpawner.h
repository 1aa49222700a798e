#pragma once
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Component.h"

namespace drift {

// Drops copies of its templates at its own position when it starts (scenery, props); the copies
// are not parented to the spawner, so they outlive it.
class GOSpawner : public engine::Component {
public:
    bool randomYAngle = false;
    std::vector<engine::TemplateRef> gosToSpawn;

    void Start() override;

    static void Register();
};

} // namespace drift
