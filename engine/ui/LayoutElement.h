#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Sizes a child of a layout group asks for; negative means "not set". The setters lay the canvas
// out again.
class LayoutElement : public Component {
public:
    bool ignoreLayout() const { return m_ignoreLayout; }
    float minWidth() const { return m_minWidth; }
    float minHeight() const { return m_minHeight; }
    float preferredWidth() const { return m_preferredWidth; }
    float preferredHeight() const { return m_preferredHeight; }
    void SetIgnoreLayout(bool v) { SetLayoutInput(*this, m_ignoreLayout, v); }
    void SetMinWidth(float v) { SetLayoutInput(*this, m_minWidth, v); }
    void SetMinHeight(float v) { SetLayoutInput(*this, m_minHeight, v); }
    void SetPreferredWidth(float v) { SetLayoutInput(*this, m_preferredWidth, v); }
    void SetPreferredHeight(float v) { SetLayoutInput(*this, m_preferredHeight, v); }

private:
    friend void RegisterUIComponents();
    bool m_ignoreLayout = false;
    float m_minWidth = -1, m_minHeight = -1;
    float m_preferredWidth = -1, m_preferredHeight = -1;
};

} // namespace engine
