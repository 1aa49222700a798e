#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {
class Material;
}

namespace drift {

// The lighting moods of the race scene. The race controller applies the track record's preset at the
// end of its start-up: sky, ambient colour, fog, the terrain's colour and the preset's own lights.
//
// Template fields: "ambients" (list of presets: {"id", "lightsHolder": "@Path", "ambientColor",
// "skyboxMaterial", "terrainMaterialColor", "fogColor", "fogStart", "fogEnd"}), "terrainMaterial",
// "debugPresetId".
class AmbiencePresetsController : public engine::Component {
public:
    static void Register();
    struct AmbiencePresetsHolder {
        std::string id;
        engine::Ref<engine::GameObject> lightsHolder;
        engine::Color ambientColor{0.45f, 0.48f, 0.55f, 1};
        std::shared_ptr<engine::Material> skyboxMaterial;
        engine::Color terrainMaterialColor{0.4f, 0.6f, 0.3f, 1};
        engine::Color fogColor{0.75f, 0.8f, 0.88f, 1};
        float fogStart = 50;
        float fogEnd = 300;
    };

    std::vector<AmbiencePresetsHolder> ambients;
    std::shared_ptr<engine::Material> terrainMaterial;
    // When set, every track uses this preset whatever its record says.
    std::string debugPresetId;

    // Applies the preset with this id; an unknown id is logged and replaced by a random preset.
    void ApplyAmbientPreset(std::string presetId);
    void ApplyAmbiencePreset(const AmbiencePresetsHolder& ap);

    // The preset applied last, or null.
    const AmbiencePresetsHolder* current() const { return m_current; }

private:
    const AmbiencePresetsHolder* m_current = nullptr;
};

} // namespace drift
