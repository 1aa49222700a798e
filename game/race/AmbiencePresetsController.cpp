/*
 * Switches the look of a race between presets of sky, fog, ambient light, terrain colour and
 * lights. Register compiles the preset list from JSON once and fills ambients for each component
 * instance. ApplyAmbientPreset then picks an entry by id, or a random one when the id is unknown,
 * and ApplyAmbiencePreset passes its values to the render settings. The current preset is
 * remembered as a pointer into ambients, so that list must not change while the pointer is in use.
 */
#include "game/race/AmbiencePresetsController.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTemplateFields.h"
#include "game/util/UtilsCommon.h"

namespace drift {

// A non-empty debugPresetId overrides whatever the caller asks for. The first preset with a
// matching id wins.
void AmbiencePresetsController::ApplyAmbientPreset(std::string presetId) {
    if (!debugPresetId.empty()) presetId = debugPresetId;
    engine::Log::Warning("Using presetId = " + presetId);
    // All lights go off before the chosen ones come on, so two presets may share one holder: it is
    // switched off here and on again at the end.
    for (auto& ap : ambients)
        if (ap.lightsHolder) ap.lightsHolder->SetActive(false);
    m_current = nullptr;
    // With no presets there is nothing to pick at random, so the render settings keep their
    // values, the lights stay off and no preset is current.
    if (ambients.empty()) {
        engine::Log::Error("cANT FIND PRESET ID = " + presetId + ". uSING RANDOM");
        return;
    }
    const AmbiencePresetsHolder* found = nullptr;
    for (const auto& ap : ambients)
        if (ap.id == presetId) {
            found = &ap;
            break;
        }
    if (!found) {
        engine::Log::Error("cANT FIND PRESET ID = " + presetId + ". uSING RANDOM");
        found = &ambients[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(ambients.size())))];
    }
    ApplyAmbiencePreset(*found);
}

void AmbiencePresetsController::ApplyAmbiencePreset(const AmbiencePresetsHolder& ap) {
    // A preset without a skybox keeps the one already set, while the ambient light and fog values
    // below are replaced each time.
    if (ap.skyboxMaterial) engine::RenderSettings::setSkybox(ap.skyboxMaterial);
    if (terrainMaterial) terrainMaterial->setColor(ap.terrainMaterialColor);
    engine::RenderSettings::setAmbientLight(ap.ambientColor);
    engine::RenderSettings::setFog(true);
    engine::RenderSettings::setFogColor(ap.fogColor);
    engine::RenderSettings::setFogStartDistance(ap.fogStart);
    engine::RenderSettings::setFogEndDistance(ap.fogEnd);
    if (ap.lightsHolder) ap.lightsHolder->SetActive(true);
    m_current = &ap;
}

void AmbiencePresetsController::Register() {
    using engine::CompileContext;
    using engine::InstanceContext;
    using engine::json;
    using Holder = AmbiencePresetsController::AmbiencePresetsHolder;
    engine::ComponentRegistry::Get()
        .Add<AmbiencePresetsController>("AmbiencePresetsController")
        .Field("terrainMaterial", &AmbiencePresetsController::terrainMaterial)
        .Field("debugPresetId", &AmbiencePresetsController::debugPresetId)
        .Custom("ambients",
                [](const json& v, const CompileContext& c)
                    -> std::function<void(AmbiencePresetsController&, const InstanceContext&)> {
                    if (!v.is_array()) c.Fail("expected an array of presets");
                    // The lights are kept as a path because the object they name belongs to an
                    // instance, and one compiled preset serves many instances.
                    struct Compiled {
                        Holder values;
                        std::string lightsPath;
                    };
                    std::vector<Compiled> presets;
                    for (size_t i = 0; i < v.size(); ++i) {
                        const json& p = v[i];
                        // Extends the key so an error points at the exact place: for the third
                        // preset of a key "ambients", a bad fog colour is reported at
                        // ambients[2].fogColor.
                        CompileContext pc{c.file, c.key + "[" + std::to_string(i) + "]"};
                        if (!p.is_object()) pc.Fail("expected a preset object");
                        Compiled out;
                        for (auto& [k, val] : p.items()) {
                            CompileContext kc{c.file, pc.key + "." + k};
                            if (k == "id") {
                                if (!val.is_string()) kc.Fail("expected a string");
                                out.values.id = val.get<std::string>();
                            } else if (k == "lightsHolder") {
                                // A null is accepted and means the same as leaving the key out:
                                // the preset has no lights.
                                if (!val.is_null()) out.lightsPath = engine::ReadReference(val, kc).path;
                            } else if (k == "ambientColor") {
                                out.values.ambientColor = engine::ReadColor(val, kc);
                            } else if (k == "skyboxMaterial") {
                                out.values.skyboxMaterial = engine::CompileMaterial(val, kc);
                            } else if (k == "terrainMaterialColor") {
                                out.values.terrainMaterialColor = engine::ReadColor(val, kc);
                            } else if (k == "fogColor") {
                                out.values.fogColor = engine::ReadColor(val, kc);
                            } else if (k == "fogStart") {
                                out.values.fogStart = engine::ReadFloat(val, kc);
                            } else if (k == "fogEnd") {
                                out.values.fogEnd = engine::ReadFloat(val, kc);
                            } else {
                                // Refusing unknown keys brings a misspelling such as "fogstart" to
                                // light, where ignoring it would quietly leave the default value.
                                kc.Fail("unknown key of an ambience preset");
                            }
                        }
                        presets.push_back(std::move(out));
                    }
                    // Captures the presets by value, since the returned function outlives this
                    // call and the local list.
                    return [presets](AmbiencePresetsController& ctrl, const InstanceContext& ic) {
                        ctrl.ambients.clear();
                        for (const auto& p : presets) {
                            // Works on a copy, so the lights resolved for one instance do not leak
                            // into the next.
                            Holder h = p.values;
                            if (!p.lightsPath.empty()) h.lightsHolder = ic.ResolveObject(p.lightsPath);
                            ctrl.ambients.push_back(std::move(h));
                        }
                    };
                });
}

} // namespace drift
