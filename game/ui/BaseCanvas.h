#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/framework/DependencyInjector.h"

namespace engine {
class Canvas;
class CanvasScaler;
} // namespace engine

namespace drift {

class GUIManager;

// A scene's main screen root: panels are placed under it. The latest created one becomes the
// manager's main root.
class BaseCanvas : public engine::Component, public DI::Injectable {
public:
    engine::Ref<engine::Canvas> canvas;             // this object's canvas when not set
    engine::Ref<engine::CanvasScaler> canvasScaler; // likewise
    DI::Dependency<GUIManager> m_guiManager;
    DI_DECLARE_DEPENDENCIES();

    void Awake() override;

    static void Register();
};

} // namespace drift
