#pragma once
// A clean world with the UI pass, the real content, a GUIManager and a main screen root, and the
// back key fed through scripted input as the platform would.
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/MemoryPreferenceStorage.h"
#include "engine/platform/PreferenceStorage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameComponents.h"
#include "game/framework/DependencyInjector.h"
#include "game/ui/BaseCanvas.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LocalizationManager.h"
#include "support/GameFixture.h"

class GUIFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Registered();
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        engine::PreferenceStorage::SetCurrent(std::make_unique<engine::MemoryPreferenceStorage>());
        engine::Input::SetScreenSize(1080, 1920);
        ui = std::make_unique<engine::UISystem>();
        engine::Application::Get().AddSystem(ui.get());
        engine::Application::Get().SetScriptedInput(&input);
        manager = engine::GameObject::Create("GUI")->AddComponent<drift::GUIManager>();
    }
    void TearDown() override {
        GameFixture::TearDown();
        ui.reset();
    }

    static void Registered() {
        static bool once = [] {
            engine::RegisterUIComponents();
            drift::RegisterGameComponents();
            return true;
        }();
        (void)once;
    }

    // A screen root like the scenes have: canvas, scaler and a BaseCanvas, tagged as the main one.
    template <class C = drift::BaseCanvas> C* MakeScreenRoot(const std::string& name = "Canvas", bool mainTag = true) {
        engine::GameObject* go = engine::GameObject::Create(name);
        if (mainTag) go->setTag(drift::GUIManager::MAIN_CANVAS_TAG);
        go->AddComponent<engine::RectTransform>();
        go->AddComponent<engine::Canvas>();
        go->AddComponent<engine::CanvasScaler>();
        return go->AddComponent<C>();
    }

    // The key goes down in the next frame, which then runs.
    void PressKey(engine::Key key) {
        input.AddKey({engine::Time::frameCount() + 1, key});
        Frames(1);
    }
    void Back() { PressKey(engine::Key::Escape); }

    static std::string TextOf(engine::GameObject* root, const char* path) {
        engine::Transform* t = root->transform()->Find(path);
        auto* text = t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "<no text at " + std::string(path) + ">";
    }

    std::unique_ptr<engine::UISystem> ui;
    engine::ScriptedInput input;
    drift::GUIManager* manager = nullptr;
};
