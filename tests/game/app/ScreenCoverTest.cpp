/*
 * Checks that a full-screen cover stops canvases and cameras beneath it from drawing while a scene
 * loads, and gives them back unchanged when it goes. A recording backend stands in for the GPU and
 * keeps the camera passes of the latest frame, while the canvas side is read from the ordered list
 * of root canvases. Installing that backend is a separate step, because without one the cover is
 * expected to leave everything alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "game/app/states/ScreenCover.h"
#include "support/GameFixture.h"

using drift::ScreenCover;

namespace {

// What the renderer was asked to draw, without a GPU.
struct RecordingBackend : engine::RenderBackend {
    std::vector<engine::CameraPass> passes;
    // Clearing here means the recorded passes describe the latest frame only, so a test can index
    // them from zero after each render.
    void BeginFrame(int, int, float) override { passes.clear(); }
    void RenderCamera(const engine::CameraPass& p) override { passes.push_back(p); }
    void EndFrame() override {}
    bool ReadPixels(const engine::RenderTexture*, std::vector<uint8_t>&, int&, int&) override { return false; }
};

class ScreenCoverTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::RenderSystem::Get().Reset();
        auto* camGo = engine::GameObject::Create("Camera");
        camGo->setTag("MainCamera");
        camera = camGo->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        // An uncommon mask, so that the later checks can tell a restored value from a default one.
        camera->cullingMask = 0x5;
        auto* box = engine::GameObject::Create("Box");
        box->transform()->setPosition({0, 0, 10});
        auto* r = box->AddComponent<engine::MeshRenderer>();
        r->setMesh(std::make_shared<engine::Mesh>(engine::MeshBuilder::Box({1, 1, 1})));
        r->setSharedMaterial(engine::Material::Create("Standard", engine::Color{1, 0, 0, 1}));
        // Garage and Hud share order 10, below the cover's 100, and Dialogs at 300 lies above it,
        // so only the first two should be held.
        garage = MakeCanvas("Garage", 10);
        hud = MakeCanvas("Hud", 10);
        dialogs = MakeCanvas("Dialogs", 300);
        auto* coverGo = engine::GameObject::Create("Cover");
        // Deactivated before its components are added, so that the cover takes effect only when a
        // test activates it.
        coverGo->SetActive(false);
        // The cover before its canvas: it must not count on the canvas being up when it is.
        coverGo->AddComponent<ScreenCover>();
        coverGo->AddComponent<engine::Canvas>()->sortingOrder = 100;
        cover = coverGo;
    }
    void TearDown() override {
        engine::RenderSystem::Get().Reset();
        GameFixture::TearDown();
    }
    static engine::Canvas* MakeCanvas(const char* name, int order) {
        auto* c = engine::GameObject::Create(name)->AddComponent<engine::Canvas>();
        c->sortingOrder = order;
        return c;
    }
    static std::vector<engine::Canvas*> Drawn() { return engine::Canvas::RootCanvasesInOrder(); }
    // Renders one frame and counts the items in the first pass. UseGpu must have run before, since
    // the backend pointer is null until then.
    size_t ItemsDrawn() {
        engine::RenderSystem::Get().Render();
        return backend->passes.empty() ? 0 : backend->passes[0].items.size();
    }
    void UseGpu() {
        auto b = std::make_unique<RecordingBackend>();
        // The render system takes ownership on the next line, so the raw pointer is kept first for
        // reading the recorded passes.
        backend = b.get();
        engine::RenderSystem::Get().SetBackend(std::move(b));
    }

    engine::Camera* camera = nullptr;
    engine::Canvas *garage = nullptr, *hud = nullptr, *dialogs = nullptr;
    engine::GameObject* cover = nullptr;
    RecordingBackend* backend = nullptr;
};

} // namespace

TEST_F(ScreenCoverTest, WhatTheCoverHidesIsNotDrawnAndComesBackAsItWas) {
    // The next scene: its own garage canvas, and a camera looking at a box.
    engine::Canvas* next = nullptr;
    // The body runs when the scene is loaded, not here, and writes through a reference to the
    // local variable, which therefore has to outlive the load.
    engine::SceneManager::RegisterScene("CoverTestNext", [&next] {
        next = MakeCanvas("NextGarage", 10);
        auto* camGo = engine::GameObject::Create("NextCamera");
        camGo->AddComponent<engine::Camera>()->depth = 1;
        auto* r = engine::GameObject::Create("NextBox")->AddComponent<engine::MeshRenderer>();
        r->transform()->setPosition({0, 0, 10});
        r->setMesh(std::make_shared<engine::Mesh>(engine::MeshBuilder::Box({1, 1, 1})));
        r->setSharedMaterial(engine::Material::Create("Standard", engine::Color{0, 1, 0, 1}));
    });
    // These outlive the scene change; the Garage canvas and the Box are left out, so they go with
    // the old scene.
    for (engine::GameObject* go : {cover, dialogs->gameObject(), hud->gameObject(), camera->gameObject()})
        engine::DontDestroyOnLoad(go);
    UseGpu();
    ASSERT_EQ(ItemsDrawn(), 1u);

    cover->SetActive(true);
    auto load = engine::SceneManager::LoadSceneAsync("CoverTestNext");
    Frames(1);
    EXPECT_EQ(ItemsDrawn(), 0u) << "the screen on its way out is not drawn";
    // The camera still produces a pass, but one that holds no items and clears nothing, so
    // whatever is already on the target stays.
    EXPECT_EQ(backend->passes.at(0).clearFlags, engine::CameraClearFlags::Nothing);
    EXPECT_EQ(engine::Camera::main(), camera) << "the camera stays enabled for screen-point conversions";
    auto* coverCanvas = cover->GetComponent<engine::Canvas>();
    EXPECT_EQ(Drawn(), (std::vector<engine::Canvas*>{coverCanvas, dialogs})) << "the dialogs above stay";

    // The next scene arrives under the cover: its canvas is held from its first drawn frame, the
    // cameras see again but only prepare (so its meshes reach the GPU before the cover goes, and
    // no pixel is drawn under the cover).
    for (int i = 0; i < 10 && !load->isDone; ++i) Frames(1);
    ASSERT_TRUE(load->isDone);
    Frames(1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Drawn(), (std::vector<engine::Canvas*>{coverCanvas, dialogs}));
    engine::RenderSystem::Get().Render();
    ASSERT_EQ(backend->passes.size(), 2u);
    EXPECT_EQ(backend->passes[0].items.size(), 1u) << "the next scene's box; the old one went with its scene";
    EXPECT_EQ(backend->passes[1].items.size(), 1u);
    EXPECT_TRUE(backend->passes[0].prepareOnly && backend->passes[1].prepareOnly);
    // The camera's own settings are back while the cover is still up; from here on the
    // prepare-only flag alone keeps pixels from being drawn.
    EXPECT_EQ(camera->cullingMask, 0x5);
    EXPECT_EQ(camera->clearFlags, engine::CameraClearFlags::SolidColor);

    cover->SetActive(false);
    engine::RenderSystem::Get().Render();
    EXPECT_FALSE(backend->passes.at(0).prepareOnly || backend->passes.at(1).prepareOnly) << "both draw again";
    // Equal orders keep the order they were drawn in.
    EXPECT_EQ(Drawn(), (std::vector<engine::Canvas*>{hud, next, dialogs}));
}

// No UseGpu call here, so no recording backend is installed and the canvases and the camera mask
// must keep their state through the whole cycle.
TEST_F(ScreenCoverTest, WithoutAGpuNothingChanges) {
    cover->SetActive(true);
    Frames(1);
    EXPECT_TRUE(garage->enabled());
    EXPECT_TRUE(hud->enabled());
    EXPECT_EQ(camera->cullingMask, 0x5);
    cover->SetActive(false);
    EXPECT_TRUE(garage->enabled());
}

TEST_F(ScreenCoverTest, ADestroyedHeldObjectIsSkippedWhenTheCoverGoes) {
    engine::SceneManager::RegisterScene("CoverTestEmpty", [] {});
    UseGpu();
    cover->SetActive(true);
    engine::SceneManager::LoadSceneAsync("CoverTestEmpty");
    Frames(1);
    // Both objects are being held by the cover at this point. Removing them at once leaves it with
    // entries whose objects are gone, which it has to pass over while still giving Hud back.
    engine::World::Get().DestroyImmediate(garage->gameObject());
    engine::World::Get().DestroyImmediate(camera->gameObject());
    cover->SetActive(false);
    EXPECT_EQ(Drawn(), (std::vector<engine::Canvas*>{hud, dialogs}));
}
