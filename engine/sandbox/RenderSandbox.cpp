/*
 * Builds a demonstration scene entirely in code: environment and main camera first, then the road
 * landscape with its props, smoke and skid marks, and last a showroom far below that a second
 * camera draws into a texture. Small helpers create objects and meshes, and meshes are shared
 * between objects wherever a shape repeats. The showroom's texture is held by both its camera and,
 * if asked for, a preview component that shows it on a canvas. Registering the scene only stores a
 * builder for the scene manager to run.
 */
#include "engine/sandbox/RenderSandbox.h"

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderSettings.h"
#include "engine/render/SkidMarks.h"
#include "engine/render/StripBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Turns its object about y (the showroom turntable).
class Spin : public Component {
public:
    float degreesPerSecond = 40;
    // Scaling by the frame time keeps the speed independent of the frame rate: at 40 degrees per
    // second a full turn takes 9 seconds.
    void Update() override { transform()->Rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
};

// Shows a render texture in the window's top-right corner, framed in white, on a canvas of its own
// object (its side a fixed share of the window's width).
class RenderTargetPreview : public Component {
public:
    // Assigned only after AddComponent has returned, so LateUpdate tests it before use.
    std::shared_ptr<RenderTexture> texture;

    // Builds canvas, frame and view as a chain of parents. LateUpdate uses the two stored pointers
    // untested, so this must have run first.
    void Awake() override {
        gameObject()->AddComponent<RectTransform>();
        gameObject()->AddComponent<Canvas>();
        GameObject* frame = World::Get().CreateGameObject("Frame", transform());
        m_frame = frame->AddComponent<RectTransform>();
        // With anchor and pivot both in the top-right corner, the position set later is an offset
        // from that corner and the frame grows to the left and down.
        m_frame->SetAnchors({1, 1});
        m_frame->SetPivot({1, 1});
        frame->AddComponent<Image>();
        GameObject* view = World::Get().CreateGameObject("View", frame->transform());
        auto* rect = view->AddComponent<RectTransform>();
        // The view stretches with the frame, and the negative size delta takes kBorder off each
        // side, which leaves the frame's white image showing as a border.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({-2 * kBorder, -2 * kBorder});
        m_view = view->AddComponent<RawImage>();
    }
    void LateUpdate() override {
        float w = float(RenderSystem::Get().screenWidth());
        // A screen 1000 wide gives side 360 and margin 30: the frame is 366 across at offset -27,
        // and the picture inside it is 360 across, 30 from both edges. Recomputed each frame, so a
        // resized window is followed.
        float side = w * 0.36f, margin = w * 0.03f;
        m_frame->SetSizeDelta({side + 2 * kBorder, side + 2 * kBorder});
        m_frame->SetAnchoredPosition({kBorder - margin, kBorder - margin});
        // Asked every frame: the texture name belongs to the renderer, which may make it anew.
        if (texture) m_view->SetExternalTexture(RenderSystem::Get().GlTextureName(*texture));
    }

private:
    static constexpr float kBorder = 3;
    RectTransform* m_frame = nullptr;
    RawImage* m_view = nullptr;
};

// Position and angles are local, so with a parent they are relative to it; the showroom's contents
// rely on this.
GameObject* Spawn(const char* name, Vector3 pos, Vector3 euler = {}, Transform* parent = nullptr) {
    GameObject* go = World::Get().CreateGameObject(name, parent);
    go->transform()->setLocalPosition(pos);
    go->transform()->setLocalEulerAngles(euler);
    return go;
}

MeshRenderer* Draw(GameObject* go, std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material) {
    auto* r = go->AddComponent<MeshRenderer>();
    r->setMesh(std::move(mesh));
    r->setSharedMaterial(std::move(material));
    return r;
}

std::shared_ptr<Mesh> Share(Mesh m) { return std::make_shared<Mesh>(std::move(m)); }

// A low-poly car body: paintable shell, dark windows and wheels (one mesh, one draw).
std::shared_ptr<Mesh> CarMesh() {
    MeshBuilder b;
    b.SetColor(Color::white());
    b.SetTransform(Matrix4x4::TRS({0, 0.55f, 0}, {}, Vector3::one()));
    b.AddBox({1.8f, 0.6f, 4.2f});
    b.SetTransform(Matrix4x4::TRS({0, 1.05f, -0.3f}, {}, Vector3::one()));
    b.AddBox({1.5f, 0.5f, 2.0f});
    // Builder state holds for the shapes added after it, so the windows and wheels get mask 0
    // while the two shell boxes keep the builder's initial mask.
    b.SetPaintMask(0);
    b.SetColor(Color(0.1f, 0.12f, 0.15f));
    b.SetTransform(Matrix4x4::TRS({0, 1.06f, -0.3f}, {}, Vector3::one()));
    // Slightly wider than the cabin (1.52 against 1.5), so the side windows stand 0.01 proud of
    // its walls instead of fighting with them for the same depth.
    b.AddBox({1.52f, 0.36f, 1.7f});
    b.SetColor(Color(0.08f, 0.08f, 0.08f));
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.35f, 1.35f}) {
            // The quarter turn about z lays the cylinder's axis along x, like an axle. The centre
            // height equals the radius, so the wheels touch y = 0.
            b.SetTransform(Matrix4x4::TRS({x, 0.38f, z}, Quaternion::Euler(0, 0, 90), Vector3::one()));
            b.AddCylinder(0.38f, 0.3f, 10);
        }
    return Share(b.Build());
}

// An asymmetric "L", so its mirror image is plainly a mirror image.
std::shared_ptr<Mesh> LMesh() {
    MeshBuilder b;
    b.SetColor(Color(0.95f, 0.75f, 0.2f));
    b.SetTransform(Matrix4x4::TRS({0, 1.5f, 0}, {}, Vector3::one()));
    b.AddBox({0.8f, 3, 0.8f});
    // The foot reaches out to +x only, which gives the shape its handedness; it and the upright
    // both rest on y = 0.
    b.SetTransform(Matrix4x4::TRS({0.9f, 0.4f, 0}, {}, Vector3::one()));
    b.AddBox({1.8f, 0.8f, 0.8f});
    b.SetTransform(Matrix4x4::TRS({0.9f, 0.4f, -0.9f}, Quaternion::Euler(0, 0, 0), Vector3::one()));
    b.AddCone(0.4f, 1.0f, 8);
    return Share(b.Build());
}

// The segment count shapes the two cones only, so the 9-segment roadside trees and the 64-segment
// props have the same proportions at very different triangle counts.
std::shared_ptr<Mesh> TreeMesh(int segments) {
    MeshBuilder b;
    b.SetColor(Color(0.45f, 0.3f, 0.18f));
    b.SetTransform(Matrix4x4::TRS({0, 0.6f, 0}, {}, Vector3::one()));
    b.AddCylinder(0.25f, 1.2f, 8);
    b.SetColor(Color(0.2f, 0.55f, 0.25f));
    b.SetTransform(Matrix4x4::TRS({0, 2.2f, 0}, {}, Vector3::one()));
    b.AddCone(1.3f, 2.4f, segments);
    b.SetTransform(Matrix4x4::TRS({0, 3.3f, 0}, {}, Vector3::one()));
    b.AddCone(0.95f, 1.8f, segments);
    return Share(b.Build());
}

} // namespace

void BuildRenderSandbox(const RenderSandboxOptions& options) {
    auto* env = Spawn("Environment", {})->AddComponent<SceneRenderSettings>();
    env->ambientLight = Color(0.42f, 0.46f, 0.55f);
    env->fog = true;
    env->fogColor = Color(0.78f, 0.84f, 0.92f);
    env->fogStart = 15;
    env->fogEnd = 110;
    env->skyTopColor = Color(0.22f, 0.45f, 0.85f);
    // Equal to the fog colour, so distant geometry fades into the lower sky without a visible
    // edge.
    env->skyBottomColor = Color(0.78f, 0.84f, 0.92f);
    env->Apply();

    auto* sun = Spawn("Sun", {}, {50, -35, 0})->AddComponent<Light>();
    sun->color = Color(1, 0.96f, 0.88f);
    sun->intensity = 0.9f;

    GameObject* camGo = Spawn("Main Camera", {0, 7, -14});
    camGo->setTag("MainCamera");
    camGo->transform()->LookAt({0, 1, 14});
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 60;
    cam->farClipPlane = 400;

    // Ground, then the road on top of it.
    Color grass(0.36f, 0.6f, 0.3f), grass2(0.33f, 0.56f, 0.28f);
    MeshBuilder ground;
    ground.SetColor(grass);
    ground.AddPlane({240, 240}, 12, 12, &grass2);
    Draw(Spawn("Ground", {0, 0, 60}), Share(ground.Build()), Material::Create("Standard"));

    // Two curves meet at (6, 0, 45). The control points on either side lie 8 across and 20 along
    // from it in opposite directions, so the road passes the joint without a kink.
    std::vector<Vector3> bezier = {{0, 0, -20}, {0, 0, 10}, {-2, 0, 25}, {6, 0, 45},
                                   {14, 0, 65}, {22, 0, 80}, {20, 0, 130}};
    std::vector<Vector3> path = StripBuilder::SampleBezier(bezier, 24);
    StripProfile road;
    // The outer points drop to -0.3, below the ground at y = 0, so the strip's edges are buried.
    // Between them lie 8 units of asphalt and a kerb 0.6 wide on each side.
    road.points = {{-5.2f, -0.3f}, {-4.6f, 0.06f}, {-4, 0.06f}, {4, 0.06f}, {4.6f, 0.06f}, {5.2f, -0.3f}};
    Color kerbRed(0.85f, 0.15f, 0.12f), asphalt(0.25f, 0.26f, 0.28f);
    road.colors = {asphalt, kerbRed, asphalt, kerbRed, asphalt};
    // The stripe length applies to the whole profile, so asphalt segments repeat their own colour
    // and only the kerbs visibly alternate.
    road.altColors = {asphalt, Color::white(), asphalt, Color::white(), asphalt};
    road.altLength = 1.5f;
    LaneMarking centre;
    centre.offset = 0;
    centre.width = 0.25f;
    centre.dashLength = 3;
    centre.gapLength = 3;
    centre.height = 0.08f;
    // Copied after the centre line is filled in, so the edge lines inherit its width and height; a
    // dash length of 0 then makes them solid and their gap irrelevant.
    LaneMarking edgeL = centre, edgeR = centre;
    edgeL.offset = -3.6f;
    edgeR.offset = 3.6f;
    edgeL.dashLength = edgeR.dashLength = 0;
    Draw(Spawn("Road", {}), Share(StripBuilder::Build(path, road, {centre, edgeL, edgeR})), Material::Create("Standard"));

    // The row of boxes the fog test compares: same colours repeat near and far.
    const Color palette[] = {{0.9f, 0.2f, 0.2f}, {0.95f, 0.6f, 0.15f}, {0.95f, 0.9f, 0.2f}, {0.25f, 0.8f, 0.3f},
                             {0.2f, 0.75f, 0.9f}};
    auto boxMesh = Share(MeshBuilder::Box({2, 2, 2}));
    for (int i = 0; i < 10; ++i) {
        std::string name = "Box" + std::to_string(i);
        // Boxes run from z = 10 to z = 118 in steps of 12, so Box0 and Box5 share a colour 60
        // units apart, and Box9 lies beyond the fog's end distance from the camera.
        GameObject* box = Spawn(name.c_str(), {-6.8f, 1.f, 10.f + float(i) * 12.f}, {0, float(i) * 17.f, 0});
        Draw(box, boxMesh, Material::Create("Standard", palette[i % 5]));
    }

    // The original and its mirror image (negative x scale) stand side by side.
    auto lMesh = LMesh();
    auto lMat = Material::Create("Standard", Color::white());
    Draw(Spawn("Original", {6.5f, 0, 20}, {0, -20, 0}), lMesh, lMat);
    GameObject* mirrored = Spawn("Mirrored", {10.5f, 0, 20}, {0, 20, 0});
    // A negative scale on one axis reverses triangle winding, so this object exposes culling that
    // ignores it. Opposite yaws make the pair true reflections across x = 8.5.
    mirrored->transform()->setLocalScale({-1, 1, 1});
    Draw(mirrored, lMesh, lMat);

    Draw(Spawn("Ball", {2.5f, 0.8f, 2}), Share(MeshBuilder::Sphere(0.8f, 2)),
         Material::Create("Standard", Color(0.85f, 0.2f, 0.75f)));
    Draw(Spawn("Gem", {-3.2f, 2.2f, 6}, {0, 30, 0}), Share(MeshBuilder::Octahedron({0.9f, 1.4f, 0.9f})),
         Material::Create("Standard", Color(0.3f, 0.9f, 0.95f)));

    auto car = CarMesh();
    auto paint = Material::Create("CarPaint");
    paint->SetColor("_MaskedColor", Color(0.1f, 0.35f, 0.9f));
    // The wheels touch the mesh's y = 0, so 0.1 puts them just above the road surface at 0.06.
    Draw(Spawn("Car", {1.8f, 0.1f, 9}, {0, -8, 0}), car, paint);

    auto tree = TreeMesh(9);
    for (int i = 0; i < 8; ++i) {
        Draw(Spawn("Tree", {-16.f - float(i % 2) * 4.f, 0, float(i) * 14.f + 4.f}), tree, Material::Create("Standard"));
        // The right-hand trees are shifted 6 along z from the left-hand ones, so the two sides do
        // not line up in pairs.
        Draw(Spawn("Tree", {16.f + float(i % 3) * 3.f, 0, float(i) * 14.f + 10.f}), tree, Material::Create("Standard"));
    }
    // Heavier scenes: rows of detailed props (a 64-segment tree, a round bush) across the view,
    // from behind the box row into the fog.
    auto bigTree = TreeMesh(64);
    auto bush = Share(MeshBuilder::Sphere(1.2f, 3, Color(0.25f, 0.5f, 0.22f)));
    auto propMat = Material::Create("Standard");
    for (int row = 0; row < options.propRows; ++row) {
        float z = 34.f + float(row) * 7.f;
        for (int i = 0; i < 5; ++i) {
            // Odd rows move by 4, half the spacing, so props fill the gaps of the row in front.
            // With the default of zero rows the loop adds nothing.
            float x = -14.f + float(i) * 8.f + float(row % 2) * 4.f;
            Draw(Spawn("Prop", {x, 0, z}), (i + row) % 2 ? bush : bigTree, propMat);
        }
    }

    // A smoke puff rising from behind the car.
    auto* smoke = Spawn("Smoke", {1.6f, 0.4f, 6.2f})->AddComponent<ParticleSystem>();
    smoke->emissionRate = 30;
    smoke->startLifetime = 1.6f;
    smoke->startSize = 0.7f;
    smoke->endSizeMultiplier = 3;
    smoke->startSpeed = 0.6f;
    smoke->shapeRadius = 0.3f;
    smoke->gravityModifier = -0.06f;
    smoke->startColor = Color(0.92f, 0.92f, 0.92f, 0.55f);
    // Thirty steps make one second, less than the 1.6 second lifetime, so about 30 particles are
    // out and none has expired. The settings above must be in place before this runs.
    for (int i = 0; i < 30; ++i) smoke->Simulate(1.f / 30.f); // already puffing on the first frame

    // A curved skid trail across the road (two wheels).
    auto* marks = Spawn("Skidmarks", {0, -100, 0})->AddComponent<SkidMarks>();
    marks->markWidth = 0.35f;
    marks->color = Color(0.05f, 0.05f, 0.05f, 0.9f);
    for (float wheel : {-0.8f, 0.8f}) {
        // Each wheel starts with -1; carrying the index over would join the second trail to the
        // end of the first with a quad across the road.
        int last = -1;
        for (int i = 0; i <= 60; ++i) {
            float t = float(i) / 60.f;
            float z = -6 + t * 22;
            float x = std::sin(t * 3.1f) * 2.5f - 1.f + wheel;
            // Steps of about 0.37 along z exceed the minimum distance, and intensity runs from 0.4
            // to 1, so no mark is skipped and no trail breaks. The 122 marks fit the default ring
            // of 1024.
            last = marks->AddSkidMark({x, 0.06f, z}, {0, 1, 0}, 0.4f + 0.6f * t, last);
        }
    }

    // The showroom: a turntable below the world, drawn into a render target.
    GameObject* showroom = Spawn("Showroom", {0, -50, 0});
    Draw(Spawn("Turntable", {0, 0, 0}, {}, showroom->transform()), Share(MeshBuilder::Cylinder(3.2f, 0.2f, 24, Color(0.6f, 0.6f, 0.65f))),
         Material::Create("Standard"));
    GameObject* showCar = Spawn("ShowroomCar", {0, 0.1f, 0}, {0, 35, 0}, showroom->transform());
    // A second paint material lets this car be red while sharing its mesh with the blue one on the
    // road.
    auto showPaint = Material::Create("CarPaint");
    showPaint->SetColor("_MaskedColor", Color(0.9f, 0.15f, 0.1f));
    Draw(showCar, car, showPaint);
    showCar->AddComponent<Spin>();
    // Not a child of the showroom, so this is a world position: 3.5 above the turntable, aimed 0.7
    // above it.
    GameObject* rtCamGo = Spawn("ShowroomCamera", {0, -46.5f, -7.5f});
    rtCamGo->transform()->LookAt({0, -49.3f, 0});
    auto* rtCam = rtCamGo->AddComponent<Camera>();
    rtCam->fieldOfView = 40;
    rtCam->clearFlags = CameraClearFlags::SolidColor;
    rtCam->backgroundColor = Color(0.16f, 0.17f, 0.22f);
    auto rt = std::make_shared<RenderTexture>(256, 256, 24, RenderTextureFormat::BGRA32);
    if (QualitySettings::GetQualityLevel() > 0) rt->setAntiAliasing(2);
    rtCam->targetTexture = rt;
    if (options.showRenderTarget) {
        // Without the preview the target is still drawn, and other code can reach it through the
        // camera's targetTexture, as SandboxOverlay does.
        World::Get().CreateGameObject("RenderTargetPreview")->AddComponent<RenderTargetPreview>()->texture = rt;
    }
}

void RegisterRenderSandboxScene() {
    // The lambda supplies the default options, which a plain pointer to the function would not
    // carry.
    SceneManager::RegisterScene("RenderSandbox", [] { BuildRenderSandbox(); });
}

} // namespace engine
