/*
 * Draws one fill in two modes. OnEnable selects the idle sweep, which Update animates; Show
 * switches to reporting, after which Update stands back and OnChangeProgress draws the value and
 * percentage. That mode lasts until the next OnEnable. All drawing goes through DrawFill.
 */
#include "game/ui/LoadingScreenProgressBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/states/LoadSceneState.h"
#include "game/app/states/States.h"

namespace drift {

void LoadingScreenProgressBar::OnEnable() {
    m_reporting = false;
    if (auto* t = percentText.get()) t->gameObject()->SetActive(false);
}

// The bar lives in the loading screen's template, the scene-loading state in the state machine's,
// so the link between them is made here, once both exist.
void LoadingScreenProgressBar::Start() {
    if (!States::isInited()) return;
    // A loader that already has a bar keeps it.
    for (BaseState* s : States::instance()->popupStates())
        if (auto* loader = dynamic_cast<LoadSceneState*>(s); loader && !loader->m_progressBar) loader->m_progressBar = this;
}

void LoadingScreenProgressBar::Show() {
    // Set before the base call, so a progress change raised inside it would already be drawn.
    m_reporting = true;
    if (auto* t = percentText.get()) t->gameObject()->SetActive(true);
    LoadingProgressBar::Show();
}

void LoadingScreenProgressBar::OnChangeProgress() {
    LoadingProgressBar::OnChangeProgress();
    if (!m_reporting) return;
    float v = std::clamp(m_curValue, 0.f, 1.f);
    DrawFill(0, v);
    if (auto* t = percentText.get()) t->SetText(std::to_string(int(std::lround(v * 100))) + "%");
}

void LoadingScreenProgressBar::Done() {
    DrawFill(0, 1);
    if (auto* t = percentText.get()) t->SetText("100%");
}

void LoadingScreenProgressBar::Update() {
    // The second test also keeps the division below away from zero.
    if (m_reporting || sweepSeconds <= 0) return;
    // Unscaled: the sweep keeps moving while the game is paused.
    float phase = std::fmod(engine::Time::realtimeSinceStartup() / sweepSeconds, 1.f);
    constexpr float segment = 0.28f;
    // The head runs past the end by one segment length so the tail can leave the track. At phase
    // 0.5 the fill spans 0.36 to 0.64; at 0.9 the head is 1.152, so it spans 0.872 to 1.
    float head = phase * (1 + segment);
    DrawFill(std::max(0.f, head - segment), std::min(1.f, head));
}

void LoadingScreenProgressBar::DrawFill(float from, float to) {
    engine::RectTransform* fill = fillRect.get();
    if (!fill) return;
    // The right anchor is never placed left of the left one, and the vertical anchors are kept.
    fill->SetAnchors({from, fill->anchorMin().y}, {std::max(from, to), fill->anchorMax().y});
    // A fill of practically no width is switched off instead of being drawn as a sliver.
    fill->gameObject()->SetActive(to - from > 0.001f);
}

void LoadingScreenProgressBar::Register() {
    engine::ComponentRegistry::Get()
        .Add<LoadingScreenProgressBar>("LoadingScreenProgressBar")
        .Inherit("LoadingProgressBar")
        .Field("fillRect", &LoadingScreenProgressBar::fillRect)
        .Field("percentText", &LoadingScreenProgressBar::percentText)
        .Field("sweepSeconds", &LoadingScreenProgressBar::sweepSeconds);
}

} // namespace drift
