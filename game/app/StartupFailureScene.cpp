/*
 * Registers a scene that is built in code and needs no content files: a camera with a plain
 * background, a canvas, and a text with the reason. Registering only stores the builder; the
 * objects are created when the scene manager runs it.
 */
#include "game/app/StartupFailureScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace drift {

void StartupFailureScene::Register(const std::string& message) {
    // The message is captured by value because the builder runs later, when the caller's string
    // may be gone.
    engine::SceneManager::RegisterScene(SCENE_NAME, [message] {
        auto* camGo = engine::GameObject::Create("Camera");
        auto* cam = camGo->AddComponent<engine::Camera>();
        cam->clearFlags = engine::CameraClearFlags::SolidColor;
        cam->backgroundColor = engine::Color::FromRgb255(24, 28, 40);

        int uiLayer = engine::Layers::NameToLayer("UI");
        auto* canvasGo = engine::GameObject::Create("Canvas");
        canvasGo->setLayer(uiLayer);
        canvasGo->AddComponent<engine::RectTransform>();
        canvasGo->AddComponent<engine::Canvas>();

        auto* textGo = engine::GameObject::Create("Message", canvasGo->transform());
        textGo->setLayer(uiLayer);
        auto* rt = textGo->AddComponent<engine::RectTransform>();
        // The anchors stretch the text over the whole canvas; the size of -60 then takes 60 units
        // off each dimension, 30 per side with a centred pivot.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({-60, -60});
        auto* text = textGo->AddComponent<engine::Text>();
        text->SetText("Drift Rails cannot start\n\n" + message);
        text->SetFontSize(26);
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->color = engine::Color::white();
    });
}

} // namespace drift
