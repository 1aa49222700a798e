#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Resizes its own rectangle to what its layout group (or Text) asks for: a list's content grows
// with its rows, so the scroll view knows how far it can scroll.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit() const { return m_horizontalFit; }
    FitMode verticalFit() const { return m_verticalFit; }
    // The setters lay the canvas out again.
    void SetHorizontalFit(FitMode v) { SetLayoutInput(*this, m_horizontalFit, v); }
    void SetVerticalFit(FitMode v) { SetLayoutInput(*this, m_verticalFit, v); }

    // The UI pass calls it children first.
    void Fit();

private:
    friend void RegisterUIComponents();
    FitMode m_horizontalFit = FitMode::Unconstrained;
    FitMode m_verticalFit = FitMode::Unconstrained;
};

} // namespace engine
