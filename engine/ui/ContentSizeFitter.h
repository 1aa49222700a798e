#pragma once
#include "engine/core/Component.h"

namespace engine {

// Resizes its own rectangle to what its layout group (or Text) asks for: a list's content grows
// with its rows, so the scroll view knows how far it can scroll.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // The UI pass calls it children first.
    void Fit();
};

} // namespace engine
