#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;
class Image;
class RawImage;
class Shuttle;
class Text;
class TriggerCounter;

// The script of the sandbox's UI overlay (assets/ResAB/Sandbox/SandboxOverlay): counts button
// clicks, sets the shuttle's speed from the slider, switches the fog with the toggle, paints the
// car in the colour of a tapped card, shows the gate's enter/exit counts, and feeds the RawImage
// with the showroom camera's render target. The overlay's widgets call it through their events.
class SandboxOverlay : public Component {
public:
    Ref<Text> clicksLabel;
    Ref<Text> countsLabel;
    Ref<Text> speedLabel;
    Ref<RawImage> showroomView;
    // Scene objects outside the overlay's template, found by name.
    std::string showroomCamera = "ShowroomCamera";
    std::string paintTarget = "Car";

    int clicks() const { return m_clicks; }

    void OnButtonClick();
    void OnSpeedChanged(float metresPerSecond);
    void OnFogToggled(bool on);
    void PaintCar(Image* card);

    void Start() override;
    void LateUpdate() override;

private:
    void ShowCounts();

    int m_clicks = 0;
    int m_shownEnters = -1, m_shownExits = -1;
    Ref<TriggerCounter> m_gate;
    Ref<Camera> m_showroomCamera;
};

} // namespace engine
