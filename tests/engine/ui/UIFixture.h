#pragma once
// A clean world with a UISystem per test, UI objects built in code, and pointer helpers that go
// through engine::Input and whole frames, as the platform layer would.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/UISystem.h"
#include "support/WorldFixture.h"

namespace uitest {

using namespace engine;

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        Input::SetScreenSize(1080, 1920);
        RegisterUIComponents();
        ui = std::make_unique<UISystem>();
        Application::Get().AddSystem(ui.get());
    }
    void TearDown() override {
        ResetEngineState();
        ui.reset();
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) Application::Get().Frame(1.0 / 60);
    }

    GameObject* MakeCanvas(int sortingOrder = 0, const std::string& name = "Canvas") {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<CanvasScaler>();
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return go;
    }

    // A rectangle anchored at one point of its parent (the centre by default).
    RectTransform* MakeRect(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size,
                            Vector2 anchor = {0.5f, 0.5f}) {
        GameObject* go = GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(anchor);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }

    // A rectangle that fills its parent.
    RectTransform* MakeFill(const std::string& name, GameObject* parent) {
        auto* rt = MakeRect(name, parent, {0, 0}, {0, 0});
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        return rt;
    }

    template <class T> T* Add(RectTransform* rt) { return rt->gameObject()->AddComponent<T>(); }

    void Press(Vector2 p) {
        Input::PointerDown(p);
        Frames();
    }
    void MoveTo(Vector2 p) {
        Input::PointerMove(p);
        Frames();
    }
    void Lift(Vector2 p) {
        Input::PointerUp(p);
        Frames();
    }
    void Tap(Vector2 p) {
        Press(p);
        Lift(p);
    }
    // Press, move in even steps (one frame each), optionally release.
    void Drag(Vector2 from, Vector2 to, int steps = 10, bool release = true) {
        Press(from);
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (float(i) / float(steps)));
        if (release) Lift(to);
    }

    std::unique_ptr<UISystem> ui;
};

} // namespace uitest
