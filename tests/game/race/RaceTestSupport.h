#pragma once
// Shared set-up of the race tests: the real design document and content, the track and bot lookups the
// design-data service will answer, and a component to run tasks on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/platform/PreferenceStorage.h"
#include "engine/render/RenderStartup.h"
#include "game/cars/DrivingComponents.h"
#include "game/design_data/DesignRecords.h"
#include "game/race/RaceComponents.h"
#include "game/race/TrackGenerator.h"
#include "support/GameFixture.h"

namespace racetest {

class TaskHost : public engine::Component {};

inline const drift::JSONDataHolder& DesignData() {
    static const drift::JSONDataHolder data = [] {
        std::ifstream in(std::string(DRIFT_SOURCE_ASSETS) + "/DB/dictionaries.json");
        std::stringstream ss;
        ss << in.rdbuf();
        drift::JSONDataHolder d;
        auto err = drift::ParseDesignDocument(ss.str(), d);
        EXPECT_FALSE(err.has_value());
        return d;
    }();
    return data;
}

// The lookups of the design-data service: the first range holding the track number, else the last.
inline const drift::TracksSettingsHolder& HolderFor(const drift::JSONDataHolder& d, int trackNum) {
    for (const auto& h : d.trackSettingsByNum)
        if (h.minLvl <= trackNum && trackNum <= h.maxLvl) return h;
    return d.trackSettingsByNum.back();
}
inline drift::TrackGenerationSettings TrackSettingsFor(const drift::JSONDataHolder& d, int trackNum) {
    const auto& id = HolderFor(d, trackNum).trackSettingsId;
    for (const auto& s : d.tracksSettings)
        if (s.id == id) return s;
    return d.tracksSettings.front();
}
inline drift::TrackBotsSettings BotSettingsFor(const drift::JSONDataHolder& d, int trackNum) {
    const auto& id = HolderFor(d, trackNum).botSettingsId;
    for (const auto& s : d.trackBotsSettings)
        if (s.id == id) return s;
    return d.trackBotsSettings.front();
}

inline drift::TrackGenerationContext ContextFor(const drift::JSONDataHolder& d, int trackNum) {
    drift::TrackGenerationContext c;
    c.dataHolder = &d;
    c.currentTrack = trackNum;
    c.getTrackSettingsByNum = [&d](int n) { return TrackSettingsFor(d, n); };
    c.getBotSettingsByTrackNum = [&d](int n) { return BotSettingsFor(d, n); };
    return c;
}

// A clean world, the real content root, a fresh in-memory preference store.
class RaceFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The piece and prop templates carry meshes and colliders.
        engine::RegisterPhysicsComponents();
        engine::RegisterRenderComponents();
        drift::RegisterDrivingComponents();
        drift::RegisterRaceComponents();
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        host = engine::GameObject::Create("TaskHost")->AddComponent<TaskHost>();
    }
    void TearDown() override {
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        GameFixture::TearDown();
    }
    // Runs a task on the host to its end; returns the frames it took (-1 if it did not end in maxFrames).
    int Run(engine::Task task, int maxFrames = 20000) {
        engine::TaskHandle h = host->StartTask(std::move(task));
        int frames = 0;
        while (!h.IsDone()) {
            if (frames >= maxFrames) return -1;
            Frames(1);
            ++frames;
        }
        return frames;
    }

    TaskHost* host = nullptr;
};

} // namespace racetest
