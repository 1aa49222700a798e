/*
 * Ties the names used in scene data to C++ members: the component registry gets each type with its
 * loadable fields, and the event bindings get the overlay's handlers. The strings are the contract
 * with saved scenes, so a member can be renamed freely but its string cannot.
 */
#include "engine/sandbox/SandboxComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/sandbox/SandboxOverlay.h"
#include "engine/sandbox/SandboxSet.h"
#include "engine/sandbox/Shuttle.h"
#include "engine/sandbox/TriggerCounter.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterSandboxComponents() {
    auto& reg = ComponentRegistry::Get();
    reg.Add<SandboxSet>("SandboxSet").Field("propRows", &SandboxSet::propRows);
    reg.Add<Shuttle>("Shuttle").Field("travel", &Shuttle::travel).Field("speed", &Shuttle::speed);
    reg.Add<TriggerCounter>("TriggerCounter")
        .Field("idleColor", &TriggerCounter::idleColor)
        .Field("occupiedColor", &TriggerCounter::occupiedColor);
    reg.Add<SandboxOverlay>("SandboxOverlay")
        .Field("clicksLabel", &SandboxOverlay::clicksLabel)
        .Field("countsLabel", &SandboxOverlay::countsLabel)
        .Field("speedLabel", &SandboxOverlay::speedLabel)
        .Field("showroomView", &SandboxOverlay::showroomView)
        .Field("showroomCamera", &SandboxOverlay::showroomCamera)
        .Field("paintTarget", &SandboxOverlay::paintTarget);

    auto& bind = EventBindings::Get();
    // Binding is by component name and method name, so the first string must match the one the
    // component was registered under.
    bind.Add<SandboxOverlay>("SandboxOverlay", "OnButtonClick", &SandboxOverlay::OnButtonClick);
    bind.Add<SandboxOverlay, float>("SandboxOverlay", "OnSpeedChanged", &SandboxOverlay::OnSpeedChanged);
    bind.Add<SandboxOverlay, bool>("SandboxOverlay", "OnFogToggled", &SandboxOverlay::OnFogToggled);
    // The template argument is the handler's parameter type: nothing for the click, a number or
    // flag for the slider and toggle, and here an Image reference.
    bind.Add<SandboxOverlay, Image*>("SandboxOverlay", "PaintCar", &SandboxOverlay::PaintCar);
}

} // namespace engine
