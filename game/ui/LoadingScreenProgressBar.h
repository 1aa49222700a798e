#pragma once
#include "engine/core/Ref.h"
#include "game/app/states/LoadingProgressBar.h"

namespace engine {
class RectTransform;
class Text;
} // namespace engine

namespace drift {

// The loading screen's bar: a fill that grows with the reported progress and a percentage. While
// nothing reports progress (the start-up, scenes a state loads itself) a short segment sweeps
// along the track instead, so the screen never looks stuck.
class LoadingScreenProgressBar : public LoadingProgressBar {
public:
    engine::Ref<engine::RectTransform> fillRect; // anchored in the track; its x anchors are driven
    engine::Ref<engine::Text> percentText;
    float sweepSeconds = 1.4f;

    bool reportsProgress() const { return m_reporting; }

    void Show() override;
    void OnChangeProgress() override;
    void Done() override;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    static void Register();

private:
    void DrawFill(float from, float to);
    bool m_reporting = false;
};

} // namespace drift
