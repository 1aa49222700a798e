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
#include "engine/ui/Canvas.h"
#include "game/app/states/ScreenCover.h"
#include "support/WorldFixture.h"

using drift::ScreenCover;

namespace {

// What the renderer was asked to draw, without a GPU.
struct RecordingBackend : engine::RenderBackend {
    std::vector<engine::CameraPass> passes;
    void BeginFrame(int, int, float) override { passes.clear(); }
    void RenderCamera(const engine::CameraPass& p) override { passes.push_back(p); }
    void EndFrame() override {}
    bool ReadPixels(const engine::RenderTexture*, std::vector<uint8_t>&, int&, int&) override { return false; }
};

class ScreenCoverTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        engine::RenderSystem::Get().Reset();
        auto* camGo = engine::GameObject::Create("Camera");
        camGo->setTag("MainCamera");
        camera = camGo->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->cullingMask = 0x5;
        auto* box = engine::GameObject::Create("Box");
        box->transform()->setPosition({0, 0, 10});
        auto* r = box->AddComponent<engine::MeshRenderer>();
        r->setMesh(std::make_shared<engine::Mesh>(engine::MeshBuilder::Box({1, 1, 1})));
        r->setSharedMaterial(engine::Material::Create("Standard", engine::Color{1, 0, 0, 1}));
        garage = MakeCanvas("Garage", 10);
        hud = MakeCanvas("Hud", 10);
        dialogs = MakeCanvas("Dialogs", 300);
        auto* coverGo = engine::GameObject::Create("Cover");
        coverGo->SetActive(false);
        coverGo->AddComponent<engine::Canvas>()->sortingOrder = 100;
        coverGo->AddComponent<ScreenCover>();
        cover = coverGo;
    }
    void TearDown() override {
        engine::RenderSystem::Get().Reset();
        WorldFixture::TearDown();
    }
    static engine::Canvas* MakeCanvas(const char* name, int order) {
        auto* c = engine::GameObject::Create(name)->AddComponent<engine::Canvas>();
        c->sortingOrder = order;
        return c;
    }
    static std::vector<engine::Canvas*> Drawn() { return engine::Canvas::RootCanvasesInOrder(); }
    size_t ItemsDrawn() {
        engine::RenderSystem::Get().Render();
        return backend->passes.empty() ? 0 : backend->passes[0].items.size();
    }
    void UseGpu() {
        auto b = std::make_unique<RecordingBackend>();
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
    UseGpu();
    ASSERT_EQ(ItemsDrawn(), 1u);
    const std::vector<engine::Canvas*> before = Drawn();

    cover->SetActive(true);
    EXPECT_EQ(ItemsDrawn(), 0u);
    EXPECT_EQ(backend->passes.at(0).clearFlags, engine::CameraClearFlags::Nothing);
    EXPECT_EQ(engine::Camera::main(), camera) << "the camera stays enabled for screen-point conversions";
    auto* coverCanvas = cover->GetComponent<engine::Canvas>();
    EXPECT_EQ(Drawn(), (std::vector<engine::Canvas*>{coverCanvas, dialogs})) << "the dialogs above stay";

    // The next scene arrives under the cover: its canvases are held from their first drawn frame,
    // its camera draws (so its meshes reach the GPU before the cover goes).
    engine::Canvas* next = MakeCanvas("NextGarage", 10);
    auto* nextCamera = engine::GameObject::Create("NextCamera")->AddComponent<engine::Camera>();
    nextCamera->depth = 1;
    Frames(1);
    EXPECT_EQ(Drawn(), (std::vector<engine::Canvas*>{coverCanvas, dialogs}));
    engine::RenderSystem::Get().Render();
    ASSERT_EQ(backend->passes.size(), 2u);
    EXPECT_EQ(backend->passes[0].items.size(), 0u);
    EXPECT_EQ(backend->passes[1].items.size(), 1u);

    cover->SetActive(false);
    EXPECT_EQ(ItemsDrawn(), 1u);
    EXPECT_EQ(backend->passes.at(1).items.size(), 1u);
    EXPECT_EQ(camera->cullingMask, 0x5);
    EXPECT_EQ(camera->clearFlags, engine::CameraClearFlags::SolidColor);
    std::vector<engine::Canvas*> after = before;
    after.insert(after.begin() + 2, next); // equal orders keep the order they were drawn in
    EXPECT_EQ(Drawn(), after);
}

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
    UseGpu();
    cover->SetActive(true);
    engine::World::Get().DestroyImmediate(garage->gameObject());
    engine::World::Get().DestroyImmediate(camera->gameObject());
    cover->SetActive(false);
    EXPECT_EQ(Drawn(), (std::vector<engine::Canvas*>{hud, dialogs}));
}
