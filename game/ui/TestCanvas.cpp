/*
 * Registers TestCanvas on top of BaseCanvas and binds its restart button by name to a handler that
 * leaves the work to SceneReloader.
 */
#include "game/ui/TestCanvas.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/EventBindings.h"
#include "game/app/states/SceneReloader.h"

namespace drift {

void TestCanvas::OnRestartButtonClick() { SceneReloader::Reload(); }

void TestCanvas::Register() {
    engine::ComponentRegistry::Get().Add<TestCanvas>("TestCanvas").Inherit("BaseCanvas");
    engine::EventBindings::Get().Add<TestCanvas>("TestCanvas", "OnRestartButtonClick", &TestCanvas::OnRestartButtonClick);
}

} // namespace drift
