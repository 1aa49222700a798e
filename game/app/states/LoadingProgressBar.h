#pragma once
#include "engine/core/Component.h"

namespace drift {

// The loading screen's progress: it moves by at least a small step per update, so the bar never
// stalls, until it is within that step of the end. Subclasses draw it.
class LoadingProgressBar : public engine::Component {
public:
    static void Register();
    float m_minProgressStep = 0.01f;
    float m_curValue = 0;

    float progress() const { return m_curValue; }
    void setProgress(float value) { UpdateProgressStep(value); }
    void UpdateProgressStep(float value);

    virtual void Show();
    virtual void OnChangeProgress();
    virtual void Done() {}
};

} // namespace drift
