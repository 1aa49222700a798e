/*
 * On waking, takes the canvas and scaler from its own object where the template left them unset,
 * then has its dependencies injected and presents itself to the GUI manager.
 */
#include "game/ui/BaseCanvas.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "game/ui/GUIManager.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(BaseCanvas, DI::Injectable, m_guiManager)

void BaseCanvas::Awake() {
    if (!canvas) canvas = gameObject()->GetComponent<engine::Canvas>();
    if (!canvasScaler) canvasScaler = gameObject()->GetComponent<engine::CanvasScaler>();
    DI::DependencyInjector::MakeDependenciesInjected(this);
    // Must follow the injection that fills m_guiManager; without a manager the step is skipped.
    if (m_guiManager) m_guiManager->SetMainCanvas(this);
}

void BaseCanvas::Register() {
    engine::ComponentRegistry::Get()
        .Add<BaseCanvas>("BaseCanvas")
        .Field("canvas", &BaseCanvas::canvas)
        .Field("canvasScaler", &BaseCanvas::canvasScaler);
}

} // namespace drift
