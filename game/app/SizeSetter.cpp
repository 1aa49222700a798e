/*
 * Copies the source's sizeDelta plus a margin to the target, with width and height switched on
 * separately. It works on sizeDelta, not on the laid-out size, so the two rectangles only match on
 * screen if their anchors are set up alike.
 */
#include "game/app/SizeSetter.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace drift {

void SizeSetter::Update() {
    engine::RectTransform* from = source.get();
    engine::RectTransform* to = target.get();
    if (!from || !to) return;
    // Compared without the margin: with a margin the target is rewritten every frame, always with
    // the same value.
    if (setHeight && from->sizeDelta().y != to->sizeDelta().y)
        to->SetSizeDelta({to->sizeDelta().x, from->sizeDelta().y + additionalHeight});
    // Reads the target again after the height step, so the width write keeps a height that was set
    // just above.
    if (setWidth && from->sizeDelta().x != to->sizeDelta().x)
        to->SetSizeDelta({from->sizeDelta().x + additionalWidth, to->sizeDelta().y});
}

void SizeSetter::Register() {
    engine::ComponentRegistry::Get()
        .Add<SizeSetter>("SizeSetter")
        .Field("source", &SizeSetter::source)
        .Field("target", &SizeSetter::target)
        .Field("setWidth", &SizeSetter::setWidth)
        .Field("setHeight", &SizeSetter::setHeight)
        .Field("additionalWidth", &SizeSetter::additionalWidth)
        .Field("additionalHeight", &SizeSetter::additionalHeight);
}

} // namespace drift
