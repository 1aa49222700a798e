/*
 * Applies the ambience presets of the real race template and checks what they leave in the global
 * render settings, the shared terrain material and the light groups. The fixture instantiates the
 * template and gathers error and warning messages through a log listener, because the chosen
 * preset id is also announced there. Render settings are global, so they are reset before and
 * after a test.
 */
#include <string>
#include <vector>

#include "RaceTestSupport.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "game/race/AmbiencePresetsController.h"

using drift::AmbiencePresetsController;

namespace {

class AmbiencePresetsControllerTest : public racetest::RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        engine::RenderSettings::Reset();
        auto tmpl = engine::Resources::LoadTemplate("ResAB/Race/AmbiencePresets");
        ASSERT_TRUE(tmpl);
        ctrl = tmpl->Instantiate()->GetComponent<AmbiencePresetsController>();
        ASSERT_TRUE(ctrl);
        // The listener captures this fixture, so TearDown must remove it before the fixture is
        // destroyed.
        listener = engine::Log::AddListener([this](engine::LogLevel level, const std::string& m, const std::string&) {
            if (level == engine::LogLevel::Error) errors.push_back(m);
            if (level == engine::LogLevel::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener);
        engine::RenderSettings::Reset();
        RaceFixture::TearDown();
    }
    // Returns the ids of presets whose lights are switched on. Presets without a lights holder are
    // skipped.
    std::vector<std::string> ActiveGroups() const {
        std::vector<std::string> out;
        for (const auto& ap : ctrl->ambients)
            if (ap.lightsHolder && ap.lightsHolder->activeSelf()) out.push_back(ap.id);
        return out;
    }

    AmbiencePresetsController* ctrl = nullptr;
    int listener = 0;
    std::vector<std::string> errors, warnings;
};

TEST_F(AmbiencePresetsControllerTest, ApplyingAPresetSetsSkyAmbientFogTerrainAndOnlyItsLights) {
    ASSERT_EQ(ctrl->ambients.size(), 4u);
    // Preset 1 comes up twice, the second time after 3, so its lights must come back on after
    // having been switched off.
    for (const char* id : {"0", "1", "2", "3", "1"}) {
        // Cleared on each pass, since the check below expects exactly one warning.
        warnings.clear();
        ctrl->ApplyAmbientPreset(id);
        const auto* ap = ctrl->current();
        ASSERT_TRUE(ap);
        EXPECT_EQ(ap->id, id);
        EXPECT_EQ(ActiveGroups(), std::vector<std::string>{id});
        EXPECT_EQ(engine::RenderSettings::skybox(), ap->skyboxMaterial);
        EXPECT_EQ(engine::RenderSettings::ambientLight(), ap->ambientColor);
        EXPECT_EQ(engine::RenderSettings::fogColor(), ap->fogColor);
        EXPECT_EQ(engine::RenderSettings::fogStartDistance(), ap->fogStart);
        EXPECT_EQ(engine::RenderSettings::fogEndDistance(), ap->fogEnd);
        // The ground shares the named terrain material.
        EXPECT_EQ(engine::Material::Shared("Terrain")->color(), ap->terrainMaterialColor);
        EXPECT_EQ(warnings, std::vector<std::string>{std::string("Using presetId = ") + id});
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(AmbiencePresetsControllerTest, DebugPresetWinsAndUnknownIdsFallBackToSomePreset) {
    // The debug id overrides the requested one, so asking for 0 yields 3 until it is cleared.
    ctrl->debugPresetId = "3";
    ctrl->ApplyAmbientPreset("0");
    EXPECT_EQ(ctrl->current()->id, "3");
    EXPECT_EQ(warnings.back(), "Using presetId = 3");

    ctrl->debugPresetId.clear();
    // An unknown and an empty id both lead to a random preset. The test therefore cannot name the
    // result and checks only that some preset is current and that its lights alone are on.
    for (const char* id : {"9", ""}) {
        errors.clear();
        ctrl->ApplyAmbientPreset(id);
        EXPECT_EQ(errors, std::vector<std::string>{std::string("cANT FIND PRESET ID = ") + id + ". uSING RANDOM"});
        ASSERT_TRUE(ctrl->current());
        EXPECT_EQ(ActiveGroups(), std::vector<std::string>{ctrl->current()->id});
    }
}

TEST_F(AmbiencePresetsControllerTest, EveryPresetTheDesignDataNamesExists) {
    // Ties the design data to the template: an ambience id named there but absent from the
    // template would otherwise end in the random fallback during a race.
    for (const auto& set : racetest::DesignData().decorationSets)
        for (const auto& id : set.ambientPresets) {
            bool found = false;
            for (const auto& ap : ctrl->ambients) found = found || ap.id == id;
            EXPECT_TRUE(found) << id;
        }
}

} // namespace
