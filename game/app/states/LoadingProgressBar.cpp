/*
 * Tracks loading progress as a fraction from 0 to 1 and reports each change through
 * OnChangeProgress, which here logs a rounded percentage.
 */
#include "game/app/states/LoadingProgressBar.h"

#include <cmath>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace drift {

void LoadingProgressBar::UpdateProgressStep(float value) {
    float d = value - m_curValue;
    // With a step of 0.01, a value of 0.30 reported again at 0.30 gives 0.31.
    if (m_curValue + m_minProgressStep < 1 && d < m_minProgressStep) d = m_minProgressStep;
    m_curValue += d;
    OnChangeProgress();
}

void LoadingProgressBar::Show() {
    m_curValue = 0;
    OnChangeProgress();
}

void LoadingProgressBar::OnChangeProgress() {
    engine::Log::Info("Loading progress: " + std::to_string(int(std::lround(m_curValue * 100))));
}

void LoadingProgressBar::Register() {
    engine::ComponentRegistry::Get()
        .Add<LoadingProgressBar>("LoadingProgressBar")
        .Field("m_minProgressStep", &LoadingProgressBar::m_minProgressStep);
}

} // namespace drift
