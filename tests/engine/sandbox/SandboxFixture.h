#pragma once
// The Sandbox scene loaded from the real assets with physics, rendering and the UI in the loop,
// as the program runs it. Headless by default; the GL suites hand a window to the application.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderStartup.h"
#include "engine/render/RenderSystem.h"
#include "engine/sandbox/SandboxComponents.h"
#include "engine/sandbox/SandboxOverlay.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "support/WorldFixture.h"

// The GL driver keeps a few allocations for the process and unloads its modules at exit, so
// they cannot even be named; the suites that open a window run with the leak checker paused.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace sandboxtest {

using namespace engine;

inline void PauseLeakCheck() {
    if (__lsan_disable) __lsan_disable();
}
inline void ResumeLeakCheck() {
    if (__lsan_enable) __lsan_enable();
}

constexpr int kW = 540, kH = 960;

class SandboxScene : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        if (ui) ui->ReleaseGraphics(); // while a window's context may still be current
        World::Get().Clear();
        RenderSystem::Get().Reset();
        Application::Get().Reset(); // closes the window, if one was handed over
        ui.reset();
        Reset();
    }

    static void Reset() {
        ResetEngineState();
        Physics::ResetSettings();
        RenderSettings::Reset();
        QualitySettings::SetQualityLevel(1);
    }

    // The systems in the program's order: rendering (a real window when `draw`, as the program
    // opens it), physics, UI; then the scene. False when no window could be made.
    bool Start(bool draw = false) {
        Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        RegisterPhysicsComponents();
        RegisterRenderComponents();
        RegisterUIComponents();
        RegisterSandboxComponents();
        Input::SetScreenSize(kW, kH);
        Application& app = Application::Get();
        RenderSystem::Get().Reset();
        if (!draw)
            StartHeadlessRendering(app);
        else if (!StartDesktopRendering(app, kW, kH))
            return false;
        app.AddSystem(&PhysicsSystem::Get());
        ui = std::make_unique<UISystem>();
        ui->SetRenderingEnabled(draw);
        app.AddSystem(ui.get());
        SceneManager::LoadScene("Sandbox");
        return true;
    }

    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) Application::Get().Frame(1.0 / 60.0);
    }

    static GameObject* Find(const std::string& path) {
        GameObject* root = World::Get().Find(path.substr(0, path.find('/')));
        if (!root || path.find('/') == std::string::npos) return root;
        Transform* t = root->transform()->Find(path.substr(path.find('/') + 1));
        return t ? t->gameObject() : nullptr;
    }
    template <class T> static T* Get(const std::string& path) {
        GameObject* go = Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    static Rect ScreenRect(const std::string& path) { return Get<RectTransform>(path)->screenRect(); }
    static Vector2 Centre(const std::string& path) {
        Rect r = ScreenRect(path);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    static SandboxOverlay* Overlay() { return World::Get().FindObjectOfType<SandboxOverlay>(); }
    static std::string TextOf(const std::string& path) { return Get<Text>(path)->text(); }

    std::unique_ptr<UISystem> ui;
};

} // namespace sandboxtest
