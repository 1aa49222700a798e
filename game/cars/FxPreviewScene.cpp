/*
 * Builds a small drivable world in code: light and fog, a curved road with ground and pillars, a
 * box car with smoke points, and the camera rig. The road spline comes first because the road
 * surface, the pillars and the car are placed from it, and the rig comes last because it starts at
 * the car's position. Once running, PreviewDriver moves the car along the spline and answers
 * GetDriveState with its speed and road position, standing in for the real car.
 */
#include "game/cars/FxPreviewScene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneRenderSettings.h"
#include "engine/render/StripBuilder.h"
#include "engine/scene/SceneManager.h"
#include "game/cars/CarDriveState.h"
#include "game/cars/MyAutoCam.h"
#include "game/cars/SmokeController.h"
#include "game/race/BezierSpline.h"
#include "game/services/ResHelper.h"

namespace drift {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Rides the road like the player car does: along the spline, swapping sides every few seconds
// with the drift angle, speed swinging between 90 and 210 km/h.
class PreviewDriver : public engine::Component, public ICarDriveSource {
public:
    // Must be set before Start, since Place uses it without a check.
    engine::Ref<BezierSpline> road;
    float currentSpeed = 150;
    float currentT = 0.02f;
    float splineDtCurrentFrame = 0;
    float side = 4;

    // One spline serves as both road centre and drift line, so the sideways offset in side is not
    // reflected in the state.
    CarDriveState GetDriveState() const override {
        CarDriveState s;
        s.currentSpeed = currentSpeed;
        s.currentT = currentT;
        s.splineDtCurrentFrame = splineDtCurrentFrame;
        s.roadSplineCenter = road.get();
        s.roadSplineDrift = road.get();
        s.raceControllerExists = true;
        return s;
    }

    // A dt of 0 makes Place snap to the goal rotation rather than ease toward it.
    void Start() override { Place(0); }

    void Update() override {
        float dt = engine::Time::deltaTime();
        if (!road || dt <= 0) return;
        float time = engine::Time::time();
        // One full swing takes 2π / 0.6, about 10.5 seconds.
        currentSpeed = 150 + 60 * std::sin(time * 0.6f);
        // True in the first frame after a multiple of 4 seconds. With dt 0.016, time 4.010 leaves
        // 0.010 and flips the side, while the next frame leaves 0.026 and does not.
        if (std::fmod(time, 4.f) < dt) m_targetSide = -m_targetSide;
        // Crossing from 4 to -4 at 9 units per second takes about 0.9 seconds.
        side = engine::Mathf::MoveTowards(side, m_targetSide, 9 * dt);
        // Dividing by 3.6 turns km/h into metres per second: 180 km/h over 0.02 s is 1 metre. The
        // spline converts that distance to a step in t, which GetDriveState also reports.
        splineDtCurrentFrame = road->GetDTByDist(currentT, currentSpeed / 3.6f * dt, 0.00005f);
        currentT += splineDtCurrentFrame;
        // Jumps back to the start before the end of the spline, which leaves room for the camera's
        // sample slightly ahead of currentT.
        if (currentT > 0.97f) currentT = 0.02f;
        Place(dt);
    }

private:
    void Place(float dt) {
        Vector3 dir = road->GetDirection(currentT);
        Vector3 right = Quaternion::Euler(0, 90, 0) * dir;
        // The nose yaws 35 degrees away from the side being steered to: a target of 4 on the right
        // gives -35. Using m_targetSide rather than side starts the swing as soon as the side
        // flips.
        Quaternion goal = Quaternion::LookRotation(dir) * Quaternion::Euler(0, -engine::Mathf::Sign(m_targetSide) * 35.f, 0);
        transform()->setPosition(road->GetPoint(currentT) + right * side);
        transform()->setRotation(dt > 0 ? Quaternion::Lerp(transform()->rotation(), goal, 5 * dt) : goal);
    }
    // Starts equal to side, so the car begins without a sideways slide.
    float m_targetSide = 4;
};

// Position and angles are local, so they are world values when no parent is given.
GameObject* Spawn(const char* name, Vector3 pos, Vector3 euler = {}, engine::Transform* parent = nullptr) {
    GameObject* go = engine::World::Get().CreateGameObject(name, parent);
    go->transform()->setLocalPosition(pos);
    go->transform()->setLocalEulerAngles(euler);
    return go;
}

// Takes the mesh by value and moves it into a shared pointer owned by the new renderer.
void Draw(GameObject* go, engine::Mesh mesh, std::shared_ptr<engine::Material> material) {
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->setMesh(std::make_shared<engine::Mesh>(std::move(mesh)));
    r->setSharedMaterial(std::move(material));
}

// Colour and transform are builder state that applies to the shapes added afterwards, so they are
// set before the shape they belong to.
engine::Mesh CarBody() {
    engine::MeshBuilder b;
    b.SetColor(Color(0.95f, 0.35f, 0.1f));
    b.SetTransform(engine::Matrix4x4::TRS({0, 0.55f, 0}, {}, Vector3::one()));
    b.AddBox({1.8f, 0.6f, 4.2f});
    b.SetColor(Color(0.1f, 0.12f, 0.15f));
    b.SetTransform(engine::Matrix4x4::TRS({0, 1.05f, -0.3f}, {}, Vector3::one()));
    b.AddBox({1.5f, 0.5f, 2.0f});
    b.SetColor(Color(0.08f, 0.08f, 0.08f));
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.35f, 1.35f}) {
            // The 90 degree roll lays the cylinder's axis across the car. The centre height equals
            // the radius, 0.38, so the wheels touch y = 0.
            b.SetTransform(engine::Matrix4x4::TRS({x, 0.38f, z}, Quaternion::Euler(0, 0, 90), Vector3::one()));
            b.AddCylinder(0.38f, 0.3f, 10);
        }
    return b.Build();
}

} // namespace

void BuildFxPreviewScene() {
    auto* env = Spawn("Environment", {})->AddComponent<engine::SceneRenderSettings>();
    env->ambientLight = Color(0.45f, 0.48f, 0.56f);
    env->fog = true;
    env->fogColor = Color(0.78f, 0.84f, 0.92f);
    env->fogStart = 40;
    env->fogEnd = 260;
    env->skyTopColor = Color(0.22f, 0.45f, 0.85f);
    // Same colour as the fog, so the distant ground fades into the horizon.
    env->skyBottomColor = Color(0.78f, 0.84f, 0.92f);
    env->Apply();
    auto* sun = Spawn("Sun", {}, {50, -35, 0})->AddComponent<engine::Light>();
    sun->color = Color(1, 0.96f, 0.88f);
    sun->intensity = 0.9f;

    auto* road = Spawn("Road", {})->AddComponent<BezierSpline>();
    // Thirteen points make four cubic segments: 4 * 3 + 1, with neighbours sharing an end point.
    std::vector<Vector3> points = {{0, 0, 0},      {0, 0, 60},     {-40, 0, 100},  {-40, 0, 160},
                                   {-40, 0, 220},  {30, 0, 240},   {30, 0, 300},   {30, 0, 360},
                                   {-20, 0, 380},  {-20, 0, 440},  {-20, 0, 500},  {10, 0, 540},
                                   {10, 0, 600}};
    // Five modes, one for each segment end. Free ties no handles together, so smoothness rests on
    // the points: (-40, 100), (-40, 160) and (-40, 220) lie on one line, as do the handles at the
    // other inner joints.
    road->SetPointsAndModes(points, std::vector<BezierControlPointMode>(5, BezierControlPointMode::Free));

    engine::MeshBuilder ground;
    Color grass(0.36f, 0.6f, 0.3f), grass2(0.33f, 0.56f, 0.28f);
    ground.SetColor(grass);
    ground.AddPlane({900, 900}, 45, 45, &grass2);
    Draw(Spawn("Ground", {0, -0.05f, 300}), ground.Build(), engine::Material::Create("Standard"));

    std::vector<Vector3> path;
    // Runs to 400 inclusive so that the surface reaches t = 1.
    for (int i = 0; i <= 400; ++i) path.push_back(road->GetPoint(float(i) / 400.f));
    engine::StripProfile profile;
    Color asphalt(0.25f, 0.26f, 0.28f), kerb(0.85f, 0.15f, 0.12f);
    // Six outline points give five strips, so both colour lists need five entries. The outer edges
    // drop to -0.2, below the ground at -0.05, which leaves no gap beside the road.
    profile.points = {{-8.6f, -0.2f}, {-8, 0.04f}, {-7.2f, 0.04f}, {7.2f, 0.04f}, {8, 0.04f}, {8.6f, -0.2f}};
    profile.colors = {asphalt, kerb, asphalt, kerb, asphalt};
    profile.altColors = {asphalt, Color::white(), asphalt, Color::white(), asphalt};
    profile.altLength = 2;
    engine::LaneMarking centre;
    centre.width = 0.25f;
    centre.dashLength = 3;
    centre.gapLength = 4;
    // Slightly above the asphalt at 0.04, so the two surfaces do not flicker through each other.
    centre.height = 0.06f;
    Draw(Spawn("RoadSurface", {}), engine::StripBuilder::Build(path, profile, {centre}), engine::Material::Create("Standard"));
    for (int i = 0; i < 30; ++i) {
        float t = float(i) / 30.f;
        Vector3 p = road->GetPoint(t), right = Quaternion::Euler(0, 90, 0) * road->GetDirection(t);
        // Odd pillars stand on the right and even ones on the left, 11 units out and clear of the
        // road edge at 8.6.
        Draw(Spawn("Pillar", p + right * (i % 2 ? 11.f : -11.f)), engine::MeshBuilder::Box({1.2f, 4, 1.2f}, Color(0.85f, 0.85f, 0.8f)),
             engine::Material::Create("Standard"));
    }

    // The car: a kinematic body, as the race car has, and its wheel contact points.
    GameObject* car = Spawn("PreviewCar", road->GetPoint(0.02f));
    car->setTag("Player");
    Draw(car, CarBody(), engine::Material::Create("Standard"));
    auto* body = car->AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, so physics does not fight the pose PreviewDriver writes. The
    // rig needs a body on its target too, as MyAutoCam::FollowTarget does nothing without one.
    body->isKinematic = true;
    body->useGravity = false;
    auto* driver = car->AddComponent<PreviewDriver>();
    driver->road = road;
    auto* smoke = car->AddComponent<SmokeController>();
    // The x and z values match the rear wheels in CarBody, and the points are children of the car
    // so they swing with it.
    for (float x : {-0.95f, 0.95f}) smoke->smokePoints.push_back(Spawn("SmokePoint", {x, 0.05f, -1.35f}, {}, car->transform()));
    smoke->useSmokeVelocity = true;
    smoke->smokeVelocityCoef = 0.02f;
    smoke->smokeIsEnabled = true;
    smoke->skidsIsEnabled = true;

    auto rigTemplate = ResHelper::Load<engine::Template>("ResAB/Camera/CameraRig");
    // Without the template the rig is null and the rest of the scene still stands.
    GameObject* rig = rigTemplate ? rigTemplate->Instantiate(car->transform()->position(), Quaternion::identity()) : nullptr;
    // The tutorial hand where the race shows it.
    auto* cam = rig ? rig->GetComponent<MyAutoCam>() : nullptr;
    if (auto hand = ResHelper::Load<engine::Template>("ResAB/FX/HandHolder"); hand && cam && cam->tapPositionHolder)
        hand->Instantiate(cam->tapPositionHolder->transform());
}

void RegisterFxPreviewScene() {
    engine::SceneManager::RegisterScene("FxPreview", [] { BuildFxPreviewScene(); });
}

} // namespace drift
