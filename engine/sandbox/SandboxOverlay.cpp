/*
 * Connects the sandbox's UI to its scene. Button, slider, toggle and colour cards call the public
 * handlers, while LateUpdate refreshes the gate counts and the showroom picture. Scene objects are
 * looked up by type or name and UI parts through references; a missing one skips its own step.
 */
#include "engine/sandbox/SandboxOverlay.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/sandbox/Shuttle.h"
#include "engine/sandbox/TriggerCounter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace engine {

void SandboxOverlay::OnButtonClick() {
    ++m_clicks;
    if (Text* t = clicksLabel.get()) t->SetText(fmt::format("Clicks: {}", m_clicks));
}

void SandboxOverlay::OnSpeedChanged(float metresPerSecond) {
    // The label below is updated even when the scene has no shuttle.
    if (auto* shuttle = World::Get().FindObjectOfType<Shuttle>()) shuttle->speed = metresPerSecond;
    if (Text* t = speedLabel.get()) t->SetText(fmt::format("Shuttle {:.1f} m/s", metresPerSecond));
}

void SandboxOverlay::OnFogToggled(bool on) { RenderSettings::setFog(on); }

void SandboxOverlay::PaintCar(Image* card) {
    GameObject* car = World::Get().Find(paintTarget);
    if (!card || !car) return;
    if (auto* r = car->GetComponent<MeshRenderer>())
        if (Material* m = r->material()) m->SetColor("_MaskedColor", card->color);
}

void SandboxOverlay::Start() { ShowCounts(); }

void SandboxOverlay::LateUpdate() {
    ShowCounts();
    RawImage* view = showroomView.get();
    if (!view) return;
    // The lookup by name repeats each frame until the camera is found, so the camera may appear
    // after the overlay.
    if (!m_showroomCamera)
        if (GameObject* go = World::Get().Find(showroomCamera)) m_showroomCamera = go->GetComponent<Camera>();
    // Asked every frame: the texture name belongs to the renderer, which may make it anew.
    Camera* cam = m_showroomCamera.get();
    if (cam && cam->targetTexture) view->SetExternalTexture(RenderSystem::Get().GlTextureName(*cam->targetTexture));
}

void SandboxOverlay::ShowCounts() {
    if (!m_gate) m_gate = World::Get().FindObjectOfType<TriggerCounter>();
    TriggerCounter* gate = m_gate.get();
    int enters = gate ? gate->enterCount() : 0, exits = gate ? gate->exitCount() : 0;
    // Formatting and setting the text is skipped while both counts match those last shown; without
    // a gate both count as 0.
    if (enters == m_shownEnters && exits == m_shownExits) return;
    m_shownEnters = enters;
    m_shownExits = exits;
    if (Text* t = countsLabel.get()) t->SetText(fmt::format("Gate: enter {} \u00b7 exit {}", enters, exits));
}

} // namespace engine
