/*
 * Gives render tests a known starting state, short builders for cameras and boxes, and a fixture
 * that draws offscreen. ResetWorld has to run before the builders, because they add objects to the
 * current world. The fixture opens its window once per suite, while its SetUp resets the world and
 * renderer for each test.
 */
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlWindow.h"
#include "engine/render/VisibilityListener.h"
#include "support/WorldFixture.h"

namespace render_test {

// Counts the visibility hooks its object receives.
struct VisibilityProbe : engine::Component, engine::VisibilityListener {
    int visible = 0, invisible = 0;
    void OnBecameVisible() override { ++visible; }
    void OnBecameInvisible() override { ++invisible; }
};

// A clean world, default render settings and a screen of the given size.
inline void ResetWorld(int screenW = 100, int screenH = 100) {
    ResetEngineState();
    engine::Input::SetScreenSize(screenW, screenH);
    engine::RenderSettings::Reset();
    engine::QualitySettings::SetQualityLevel(1);
}

inline engine::Camera* MakeCamera(engine::Vector3 pos, engine::Vector3 euler = {}, float fov = 90) {
    auto* go = engine::World::Get().CreateGameObject("Camera");
    go->transform()->setPosition(pos);
    go->transform()->setEulerAngles(euler);
    auto* cam = go->AddComponent<engine::Camera>();
    cam->fieldOfView = fov;
    return cam;
}

// Builds a new mesh on every call, so two boxes never share one, even at equal sizes.
inline engine::MeshRenderer* MakeBox(engine::Vector3 pos, engine::Color color, const char* shader = "Standard",
                                     engine::Vector3 size = {1, 1, 1}) {
    auto* go = engine::World::Get().CreateGameObject("Box");
    go->transform()->setPosition(pos);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->setMesh(std::make_shared<engine::Mesh>(engine::MeshBuilder::Box(size)));
    r->setSharedMaterial(engine::Material::Create(shader, color));
    return r;
}

// A suite that draws with GL ES into one offscreen window of w x h pixels; each test starts from an
// empty world with the GL renderer on that window.
template <int w, int h> class OffscreenGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to precede the window's creation, since SDL picks its video driver when video
        // starts; the 1 replaces a value already set.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::SdlWindow::Options o;
        o.width = w;
        o.height = h;
        o.resizable = false;
        s_window = engine::SdlWindow::Create(o).release();
    }
    static void TearDownTestSuite() {
        // The renderer was handed this window as a raw pointer, so it is reset before the window
        // is deleted.
        engine::RenderSystem::Get().Reset();
        delete s_window;
        s_window = nullptr;
    }
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test draws without a
        // window.
        ASSERT_NE(s_window, nullptr) << "no GL ES 3 context in the offscreen driver";
        ResetWorld(w, h);
        engine::RenderSystem& rs = engine::RenderSystem::Get();
        rs.Reset();
        rs.SetBackend(engine::CreateGlBackend());
        rs.SetWindow(s_window);
    }
    // Owned by the suite: released from its smart pointer in SetUpTestSuite, deleted in
    // TearDownTestSuite. Different sizes are different template instances, each with its own
    // pointer.
    static inline engine::SdlWindow* s_window = nullptr;
};

} // namespace render_test
