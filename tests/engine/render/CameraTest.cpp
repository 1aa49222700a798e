#include "RenderTestSupport.h"

#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTexture.h"

using namespace engine;
using namespace render_test;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld(200, 100);
        RenderSystem::Get().Reset();
    }
    void TearDown() override { World::Get().Clear(); }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Keeps what the renderer asked for, without a GPU.
struct RecordingBackend : RenderBackend {
    std::vector<CameraPass> passes;
    // Clearing here means the list describes the latest Render alone, which lets a test render
    // repeatedly and still expect one pass.
    void BeginFrame(int, int, float) override { passes.clear(); }
    void RenderCamera(const CameraPass& p) override { passes.push_back(p); }
    void EndFrame() override {}
    bool ReadPixels(const RenderTexture*, std::vector<uint8_t>&, int&, int&) override { return false; }
};

} // namespace

TEST_F(CameraTest, WorldToScreenPointMapsTheViewToPixelsFromTheBottomLeft) {
    // 90 degrees vertically on a 200x100 screen: at distance 10 the view is 20 high and 40 wide.
    Camera* cam = MakeCamera({0, 0, 0});
    struct Case {
        Vector3 world, screen;
    };
    // Screen z is the distance along the view direction. For {-10, 5, 10} the half width is 20 and
    // the half height 10, so x = 100 - 100 * 10/20 = 50 and y = 50 + 50 * 5/10 = 75.
    const Case cases[] = {
        {{0, 0, 10}, {100, 50, 10}},   {{0, 10, 10}, {100, 100, 10}}, {{0, -10, 10}, {100, 0, 10}},
        {{20, 0, 10}, {200, 50, 10}},  {{-10, 5, 10}, {50, 75, 10}},  {{0, 0, -5}, {100, 50, -5}},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: {-10, 5, 10} shows as 100490.
        SCOPED_TRACE(c.world.x + c.world.y * 100 + c.world.z * 10000);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
        // The way back is checked only for points in front of the camera.
        if (c.world.z > 0) ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
    }
    // Turned to face +x (yaw 90), what lay ahead now lies to the left.
    cam->transform()->setEulerAngles({0, 90, 0});
    ExpectNear(cam->WorldToScreenPoint({10, 0, 0}), {100, 50, 10});
    // Ten units ahead and ten to the left, half of the 20 unit half width: 100 - 50 = 50.
    ExpectNear(cam->WorldToScreenPoint({10, 0, 10}), {50, 50, 10});
}

TEST_F(CameraTest, ScreenPointToRayHitsWhatWorldToScreenPointShows) {
    Camera* cam = MakeCamera({3, 4, -5}, {20, -30, 0}, 60);
    Vector3 target{1, 2, 12};
    Vector3 s = cam->WorldToScreenPoint(target);
    Camera::Ray ray = cam->ScreenPointToRay({s.x, s.y});
    EXPECT_NEAR(ray.direction.magnitude(), 1, 1e-4f);
    // Measured from the ray's own origin, which isn't the camera's position. A dot product above
    // 0.99999 allows an angle of about a quarter of a degree.
    Vector3 toTarget = target - ray.origin;
    EXPECT_GT(Vector3::Dot(toTarget.normalized(), ray.direction), 0.99999f);
    // The ray starts on the near plane.
    EXPECT_NEAR(Vector3::Dot(ray.origin - cam->transform()->position(), cam->transform()->forward()),
                cam->nearClipPlane, 1e-4f);
}

TEST_F(CameraTest, ViewportRectAndRenderTargetSetThePixelSpace) {
    Camera* cam = MakeCamera({0, 0, 0});
    cam->rect = {0.5f, 0, 0.5f, 1}; // the right half: 100x100
    EXPECT_EQ(cam->pixelWidth(), 100);
    EXPECT_FLOAT_EQ(cam->aspect(), 1);
    // Pixels are counted from the corner of the whole screen, not of the viewport: the right half
    // starts at 100 and its centre is at 150.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {150, 50, 10});

    cam->rect = {0, 0, 1, 1};
    cam->targetTexture = std::make_shared<RenderTexture>(64, 32);
    // The texture's size replaces the screen's, so the centre moves to (32, 16).
    EXPECT_EQ(cam->pixelWidth(), 64);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {32, 16, 10});

    cam->targetTexture.reset();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    // The orthographic size is half the view's height: 10 high and, at aspect 2, 20 wide. That
    // puts (10, 5) in the top right corner whatever its depth.
    ExpectNear(cam->WorldToScreenPoint({10, 5, 3}), {200, 100, 3});
    // Orthographic rays are parallel, so even a pixel near the corner looks straight ahead.
    EXPECT_EQ(cam->ScreenPointToRay({10, 10}).direction, Vector3::forward());
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedOne) {
    Camera* a = MakeCamera({0, 0, 0});
    a->depth = 5;
    Camera* b = MakeCamera({0, 0, 0});
    b->depth = 1;
    // Before a is tagged, b at depth 1 is picked over a at depth 5.
    EXPECT_EQ(Camera::main(), b);
    a->gameObject()->setTag("MainCamera");
    EXPECT_EQ(Camera::main(), a);
    // A disabled camera isn't considered, even with the tag.
    a->setEnabled(false);
    EXPECT_EQ(Camera::main(), b);
}

TEST_F(CameraTest, VisibilityHooksFollowTheFrustumWithoutAGpu) {
    MakeCamera({0, 0, 0});
    MeshRenderer* box = MakeBox({0, 0, 10}, Color::white());
    auto* probe = box->gameObject()->AddComponent<VisibilityProbe>();
    RenderSystem& rs = RenderSystem::Get();

    rs.Render();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(probe->visible, 1);
    rs.Render();
    EXPECT_EQ(probe->visible, 1) << "reported once, not every frame";

    box->transform()->setPosition({0, 0, -10}); // behind the camera
    rs.Render();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(probe->invisible, 1);

    // Just past the right edge the box is culled; its bounds touching the edge count as seen.
    box->transform()->setPosition({21.6f, 0, 10});
    rs.Render();
    EXPECT_EQ(probe->visible, 1);
    // For a box one unit wide, the far face lies at distance 10.5, where the view reaches 21 to
    // the side. The box's left edge is at 20.9 now and was at 21.1 before.
    box->transform()->setPosition({21.4f, 0, 10});
    rs.Render();
    EXPECT_EQ(probe->visible, 2);

    // A renderer switched off while seen reports leaving the view at the next render.
    box->setEnabled(false);
    // Switching off reports nothing by itself; the count is still the one from moving behind the
    // camera.
    EXPECT_EQ(probe->invisible, 1);
    rs.Render();
    EXPECT_EQ(probe->invisible, 2);
    box->setEnabled(true);
    rs.Render();
    EXPECT_EQ(probe->visible, 3);
}

// Without a GPU the watched renderers are remembered between frames; whatever changes which
// renderers there are or what listens to them must be seen at the next render.
TEST_F(CameraTest, WithoutAGpuListenersAndRenderersThatComeLaterAreSeen) {
    MakeCamera({0, 0, 0});
    MeshRenderer* watched = MakeBox({0, 0, 10}, Color::white());
    auto* first = watched->gameObject()->AddComponent<VisibilityProbe>();
    MeshRenderer* plain = MakeBox({2, 0, 10}, Color::white());
    RenderSystem& rs = RenderSystem::Get();
    rs.Render();
    rs.Render();
    EXPECT_EQ(first->visible, 1);
    EXPECT_FALSE(plain->isVisible()) << "nobody listens: not culled";

    // A listener joins an object whose renderer was passed over until now.
    auto* late = plain->gameObject()->AddComponent<VisibilityProbe>();
    rs.Render();
    EXPECT_EQ(late->visible, 1);
    EXPECT_TRUE(plain->isVisible());

    // A renderer made after the list was kept, then one destroyed while on it.
    MeshRenderer* added = MakeBox({-2, 0, 10}, Color::white());
    auto* third = added->gameObject()->AddComponent<VisibilityProbe>();
    rs.Render();
    EXPECT_EQ(third->visible, 1);
    World::Get().DestroyImmediate(watched->gameObject());
    rs.Render();
    rs.Render();
    EXPECT_EQ(late->visible, 1);
    EXPECT_EQ(third->visible, 1);

    // Its listener removed, a seen renderer is no longer followed: it reads invisible from then on.
    World::Get().Destroy(late);
    World::Get().RunEndOfFrame();
    rs.Render();
    EXPECT_FALSE(plain->isVisible());

    // Moving out of view is still seen while nothing else changes.
    added->transform()->setPosition({0, 0, -10});
    rs.Render();
    EXPECT_EQ(third->invisible, 1);
    EXPECT_EQ(rs.stats().visibleRenderers, 0);
}

TEST_F(CameraTest, CullingMaskHidesLayers) {
    Camera* cam = MakeCamera({0, 0, 0});
    MeshRenderer* box = MakeBox({0, 0, 10}, Color::white());
    box->gameObject()->AddComponent<VisibilityProbe>(); // without a GPU only watched renderers are culled
    box->gameObject()->setLayer(5);
    // Each layer is one bit of the mask: this shows every layer but 5, and the mask below shows
    // layer 5 alone.
    cam->cullingMask = ~(1 << 5);
    RenderSystem::Get().Render();
    EXPECT_FALSE(box->isVisible());
    cam->cullingMask = 1 << 5;
    RenderSystem::Get().Render();
    EXPECT_TRUE(box->isVisible());
}

TEST_F(CameraTest, MirroredTransformsAreDrawnWithFlippedWinding) {
    auto backend = std::make_unique<RecordingBackend>();
    RecordingBackend* rec = backend.get();
    RenderSystem::Get().SetBackend(std::move(backend));
    MakeCamera({0, 0, -20});
    struct Case {
        Vector3 scale;
        bool parentMirrored;
        bool mirrored;
    };
    // An odd number of negative factors flips the winding. Two of them cancel, as in {-1, -1, 1},
    // which is a half turn, or when a child mirrored in x sits under a parent mirrored in z.
    const Case cases[] = {
        {{1, 1, 1}, false, false},  {{-1, 1, 1}, false, true}, {{-1, -1, 1}, false, false},
        {{-1, -1, -1}, false, true}, {{1, 1, 1}, true, true},  {{-1, 1, 1}, true, false},
    };
    for (const Case& c : cases) {
        MeshRenderer* box = MakeBox({0, 0, 0}, Color::white());
        box->transform()->setLocalScale(c.scale);
        if (c.parentMirrored) {
            auto* parent = World::Get().CreateGameObject("Parent");
            parent->transform()->setLocalScale({1, 1, -1});
            // The box has to keep its local scale here. If its world scale were preserved instead,
            // the parent's mirroring would cancel out and the last two cases would prove nothing.
            box->transform()->SetParent(parent->transform(), false);
        }
        RenderSystem::Get().Render();
        ASSERT_EQ(rec->passes.size(), 1u);
        ASSERT_EQ(rec->passes[0].items.size(), 1u);
        EXPECT_EQ(rec->passes[0].items[0].mirrored, c.mirrored)
            << "scale " << c.scale.x << "," << c.scale.y << "," << c.scale.z << " parent mirrored " << c.parentMirrored;
        // Destroys from the root, so a mirrored parent goes along with its box, and at once,
        // because the next case expects a single item in the pass.
        World::Get().DestroyImmediate(box->gameObject()->transform()->root()->gameObject());
    }
    RenderSystem::Get().Reset();
}

TEST_F(CameraTest, PassesAreOrderedAndSorted) {
    auto backend = std::make_unique<RecordingBackend>();
    RecordingBackend* rec = backend.get();
    RenderSystem::Get().SetBackend(std::move(backend));
    Camera* screen = MakeCamera({0, 0, 0});
    screen->depth = -1;
    Camera* offscreen = MakeCamera({0, 0, 0});
    // By depth alone this camera would come after the screen's, so its coming first shows that the
    // render target decides.
    offscreen->depth = 3;
    offscreen->targetTexture = std::make_shared<RenderTexture>(32, 32);
    // Both pairs are created in the opposite of their expected order, so creation order can't pass
    // for sorting. The boxes lie on the view axis, where distance equals z.
    MakeBox({0, 0, 20}, Color::white());
    MakeBox({0, 0, 5}, Color::white());
    MakeBox({0, 0, 10}, Color(1, 1, 1, 0.5f), "Transparent");
    MakeBox({0, 0, 30}, Color(1, 1, 1, 0.5f), "Transparent");
    RenderSystem::Get().Render();
    ASSERT_EQ(rec->passes.size(), 2u);
    EXPECT_EQ(rec->passes[0].target, offscreen->targetTexture.get()) << "render targets are drawn first";
    EXPECT_EQ(rec->passes[1].target, nullptr);
    const auto& items = rec->passes[1].items;
    ASSERT_EQ(items.size(), 4u);
    // Opaque near to far, then blended far to near.
    EXPECT_FLOAT_EQ(items[0].distance, 5);
    EXPECT_FLOAT_EQ(items[1].distance, 20);
    EXPECT_FLOAT_EQ(items[2].distance, 30);
    EXPECT_FLOAT_EQ(items[3].distance, 10);
    // Four boxes in each of two passes, and 12 triangles to a box.
    EXPECT_EQ(RenderSystem::Get().stats().drawCalls, 8);
    EXPECT_EQ(RenderSystem::Get().stats().triangles, 8 * 12);
    RenderSystem::Get().Reset();
}

// Opaque copies of one mesh with one material are one item where the nearest copy stood, its
// models near first; what differs in mesh, material or winding, and anything blended, stays apart.
TEST_F(CameraTest, CopiesOfAMeshAreDrawnAsOneItem) {
    auto backend = std::make_unique<RecordingBackend>();
    RecordingBackend* rec = backend.get();
    RenderSystem::Get().SetBackend(std::move(backend));
    MakeCamera({0, 0, 0});
    auto mesh = std::make_shared<Mesh>(MeshBuilder::Box({1, 1, 1}));
    auto material = Material::Create("Standard", Color::white());
    auto glass = Material::Create("Transparent", Color(1, 1, 1, 0.5f));
    auto copy = [&](float z, const std::shared_ptr<Material>& m, float scaleX = 1) {
        MeshRenderer* r = MakeBox({0, 0, z}, Color::white());
        r->setMesh(mesh);
        r->setSharedMaterial(m);
        r->transform()->setLocalScale({scaleX, 1, 1});
        return r;
    };
    copy(30, material);
    copy(10, material);
    MakeBox({0, 0, 15}, Color::white()); // its own mesh
    copy(20, material);
    copy(25, material, -1);
    copy(26, material, -1);
    copy(12, glass);
    copy(14, glass);
    RenderSystem::Get().Render();
    ASSERT_EQ(rec->passes.size(), 1u);
    const CameraPass& pass = rec->passes[0];
    struct Want {
        float distance;
        uint32_t copies;
        bool mirrored;
    };
    const Want want[] = {{10, 3, false}, {15, 1, false}, {25, 2, true}, {14, 1, false}, {12, 1, false}};
    ASSERT_EQ(pass.items.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(pass.items[i].distance, want[i].distance);
        EXPECT_EQ(pass.items[i].instanceCount, want[i].copies);
        EXPECT_EQ(pass.items[i].mirrored, want[i].mirrored);
    }
    ASSERT_EQ(pass.instanceModels.size(), 5u);
    const uint32_t first = pass.items[0].firstInstance;
    const float z[] = {10, 20, 30};
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(pass.instanceModels[first + k].MultiplyPoint3x4({}).z, z[k]);
    EXPECT_FLOAT_EQ(pass.instanceModels[pass.items[2].firstInstance + 1].MultiplyPoint3x4({}).z, 26);
    EXPECT_EQ(RenderSystem::Get().stats().drawCalls, 5);
    EXPECT_EQ(RenderSystem::Get().stats().triangles, 8 * 12);
    RenderSystem::Get().Reset();
}
