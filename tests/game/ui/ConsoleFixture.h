#pragma once
#include "game/ui/DevTools.h"
// The log console's world: a UI system on a phone-sized screen, the GUI manager, a main screen root
// and the real panel template from the content folder.
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameComponents.h"
#include "game/framework/DependencyInjector.h"
#include "game/ui/BaseCanvas.h"
#include "game/ui/DebugLogManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LogsPanel.h"
#include "support/GameFixture.h"

class ConsoleTest : public GameFixture {
protected:
    static constexpr int kW = 1080, kH = 1920;

    void SetUp() override {
        GameFixture::SetUp();
        drift::DevTools::SetEnabled(true); // the console is a developer's tool
        engine::Input::SetScreenSize(kW, kH);
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        engine::RegisterUIComponents();
        drift::RegisterGameComponents();
        ui = std::make_unique<engine::UISystem>();
        engine::Application::Get().AddSystem(ui.get());

        // The scene order matters: the manager asks for the GUI manager when it is created.
        gui = engine::GameObject::Create("GUI")->AddComponent<drift::GUIManager>();
        auto* canvas = engine::GameObject::Create("MainCanvas");
        canvas->setTag("MAIN_CANVAS");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasScaler>();
        canvas->AddComponent<drift::BaseCanvas>();
        logs = engine::GameObject::Create("DebugLog")->AddComponent<drift::DebugLogManager>();
        // Found now, so opening the console writes no search line into the history under test.
        drift::DI::DependencyInjector::Resolve<drift::DebugLogManager>();
        Frames(1);
    }
    void TearDown() override {
        drift::DevTools::SetEnabled(false);
        ResetGameState(); // while the UI system the frame loop holds is still there
        ui.reset();
        GameFixture::TearDown();
    }

    drift::LogsPanel* panel() const { return gui->GetPanelFromInstances<drift::LogsPanel>(); }
    bool PanelOpen() const { return gui->IsActive<drift::LogsPanel>(); }

    // A tap as the platform delivers it: press, then release a frame later.
    void Tap(engine::Vector2 p) {
        engine::Input::PointerDown(p);
        Frames(1);
        engine::Input::PointerUp(p);
        Frames(1);
    }

    std::unique_ptr<engine::UISystem> ui;
    drift::GUIManager* gui = nullptr;
    drift::DebugLogManager* logs = nullptr;
};
