/*
 * Builds a throwaway track and points a camera at it. The scene builder creates the camera, the
 * ground and a RoadPreview component, then copies the environment settings into it; Start launches
 * Run, one long coroutine that reads the design data, generates the record, builds the pieces,
 * joins them into a spline, spawns the objects, applies the ambience and sets the camera. Stages
 * pass their results on through m_data, m_record, m_spline and m_built, so their order is fixed.
 * The generator reaches the design data and the object planner through callbacks in its context.
 */
#include "game/race/RoadPreviewScene.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "game/design_data/DesignRecords.h"
#include "game/race/AmbiencePresetsController.h"
#include "game/race/BezierSpline.h"
#include "game/race/RoadsideObjects.h"
#include "game/race/TrackBuilder.h"
#include "game/race/TrackGenerator.h"
#include "game/race/TrackPartHolder.h"

namespace drift {

namespace {

class RoadPreview : public engine::Component {
public:
    int trackNum = 1;
    bool topView = false;
    float viewT = 0.02f;
    void Start() override { StartTask(Run()); }

private:
    engine::Task Run() {
        auto text = engine::Resources::LoadText("DB/dictionaries");
        // ParseDesignDocument yields a true value on failure, so a missing file and bad data both
        // end the preview here, before a track exists.
        if (!text || ParseDesignDocument(*text, m_data)) {
            engine::Log::Error("RoadPreview: cannot read the design data");
            co_return;
        }
        m_spline = engine::GameObject::Create("RoadSplineCenter")->AddComponent<BezierSpline>();
        TrackGenerationContext context;
        context.dataHolder = &m_data;
        context.currentTrack = trackNum;
        // The callbacks capture this, so the component has to stay alive until generation is over.
        context.getTrackSettingsByNum = [this](int n) { return SettingsFor(n); };
        // No bots are spawned in this scene, so the first settings do for each track number; an
        // empty list gives defaults.
        context.getBotSettingsByTrackNum = [this](int) {
            return m_data.trackBotsSettings.empty() ? TrackBotsSettings{} : m_data.trackBotsSettings.front();
        };
        context.planTrackObjects = [this](GeneratedTrackData& record, const std::vector<TrackPartHolder*>& parts,
                                          const TrackGenerationSettings& settings) {
            // One spline serves as centre and drift spline alike; PlanTrackObjects rebuilds it
            // from the parts before measuring along it.
            RoadsideObjects(record, *m_spline, *m_spline).PlanTrackObjects(parts, m_data, settings);
        };
        TrackGenerator generator(context);
        co_await generator.Generate(m_record);

        co_await TrackBuilder::SpawnTrackParts(m_record.generatedTrack, {}, m_built);
        std::vector<TrackPartHolder*> parts;
        for (auto& p : m_built)
            if (p) parts.push_back(p.get());
        // Planning already filled this spline, but from the parts the generator passed in; now it
        // has to follow the pieces just spawned.
        TrackBuilder::UpdateSplineFromTrackParts(*m_spline, parts, [](TrackPartHolder& p) { return p.centerSpline.get(); });
        engine::Ref<engine::GameObject> holder = engine::GameObject::Create("Decorations");
        co_await RoadsideObjects::SpawTrackObjects(m_record.decorPositions, holder);
        co_await RoadsideObjects::SpawTrackObjects(m_record.objectsPositions, holder);

        if (auto tmpl = engine::Resources::LoadTemplate("ResAB/Race/AmbiencePresets"))
            if (auto* ambience = tmpl->Instantiate()->GetComponent<AmbiencePresetsController>())
                ambience->ApplyAmbientPreset(m_record.ambientPresetId);

        auto* cam = engine::Camera::main();
        if (cam) {
            if (topView) {
                // Height is ignored: lo and hi grow into the ground rectangle around points
                // sampled at each hundredth of the spline.
                engine::Vector3 lo = m_spline->GetPoint(0), hi = lo;
                for (float t = 0; t <= 1.f; t += 0.01f) {
                    const engine::Vector3 p = m_spline->GetPoint(t);
                    lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
                    hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
                }
                // A track 100 wide in x and 1000 long in z gives max(100, 600) + 80 = 680, so the
                // camera hangs 748 up and sees as far as 1560.
                const float extent = std::max(hi.x - lo.x, (hi.z - lo.z) * 0.6f) + 80.f;
                cam->transform()->SetPositionAndRotation((lo + hi) * 0.5f + engine::Vector3{0, extent * 1.1f, 0},
                                                         engine::Quaternion::Euler(90, 0, 0));
                cam->farClipPlane = extent * 2.f + 200.f;
            } else {
                const engine::Vector3 at = m_spline->GetPoint(viewT);
                const engine::Vector3 dir = m_spline->GetDirection(viewT);
                cam->transform()->setPosition(at - dir * 20.f + engine::Vector3{0, 7, 0});
                cam->transform()->LookAt(at + dir * 25.f);
            }
        }
        engine::Log::Info("RoadPreview: track " + std::to_string(trackNum) + ", " +
                          std::to_string(m_record.generatedTrack.size()) + " pieces, ambience " +
                          m_record.ambientPresetId);
    }

    // The first range that holds n and names known settings wins. A range whose id matches nothing
    // is passed over, and when none fits the last settings are used, so a track number beyond the
    // table still gets a track.
    TrackGenerationSettings SettingsFor(int n) const {
        for (const auto& h : m_data.trackSettingsByNum)
            if (h.minLvl <= n && n <= h.maxLvl)
                for (const auto& s : m_data.tracksSettings)
                    if (s.id == h.trackSettingsId) return s;
        return m_data.tracksSettings.empty() ? TrackGenerationSettings{} : m_data.tracksSettings.back();
    }

    JSONDataHolder m_data;
    GeneratedTrackData m_record;
    BezierSpline* m_spline = nullptr;
    std::vector<engine::Ref<TrackPartHolder>> m_built;
};

} // namespace

void RegisterRoadPreviewScene() {
    engine::SceneManager::RegisterScene("RoadPreview", [] {
        auto* camGo = engine::GameObject::Create("Main Camera");
        camGo->setTag("MainCamera");
        auto* cam = camGo->AddComponent<engine::Camera>();
        cam->farClipPlane = 1200;
        camGo->transform()->SetPositionAndRotation({0, 8, -20}, engine::Quaternion::Euler(15, 0, 0));

        auto* ground = engine::GameObject::Create("Ground");
        engine::MeshBuilder b;
        b.AddPlane({4000, 4000}, 1, 1);
        ground->AddComponent<engine::MeshRenderer>()->setMesh(std::make_shared<engine::Mesh>(b.Build()));
        ground->GetComponent<engine::MeshRenderer>()->setSharedMaterial(engine::Material::Shared("Terrain"));
        ground->transform()->setPosition({0, -0.05f, 0});

        auto* preview = engine::GameObject::Create("RoadPreview")->AddComponent<RoadPreview>();
        // atoi gives 0 for text that is no number, which max lifts to track 1; these fields must
        // be set before Start launches Run.
        if (const char* n = std::getenv("DRIFT_PREVIEW_TRACK")) preview->trackNum = std::max(1, std::atoi(n));
        if (const char* v = std::getenv("DRIFT_PREVIEW_VIEW")) {
            // "top", or a spline parameter to look along from behind.
            preview->topView = std::string(v) == "top";
            // Text that is no number reads as 0, the start of the road; 1.5 is clamped to 1, its
            // end.
            if (!preview->topView) preview->viewT = std::clamp(float(std::atof(v)), 0.f, 1.f);
        }
    });
}

} // namespace drift
