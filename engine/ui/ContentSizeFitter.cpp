/*
 * Sizes the object's rectangle to the preferred size of its enabled LayoutGroup, or failing that
 * its enabled Text, writing just the axes whose mode is PreferredSize.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void ContentSizeFitter::Fit() {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt) return;
    bool fitW = m_horizontalFit == FitMode::PreferredSize, fitH = m_verticalFit == FitMode::PreferredSize;
    if (!fitW && !fitH) return;
    float w = 0, h = 0;
    if (auto* group = gameObject()->GetComponent<LayoutGroup>(); group && group->enabled()) {
        Vector2 p = group->PreferredSize();
        w = p.x, h = p.y;
    } else if (auto* text = gameObject()->GetComponent<Text>(); text && text->enabled()) {
        if (fitW) w = text->preferredWidth();
        if (fitW) rt->SetSizeOnAxis(0, w); // wrapped height depends on the width just set
        if (fitH) h = text->preferredHeight();
    } else {
        return;
    }
    // A Text's width was already set above, so this repeats the same value; a group's width is
    // written here first.
    if (fitW) rt->SetSizeOnAxis(0, w);
    if (fitH) rt->SetSizeOnAxis(1, h);
}

} // namespace engine
