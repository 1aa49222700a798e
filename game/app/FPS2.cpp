/*
 * Counts frames and adds up game time until more than a second has gone by, then takes a new
 * sample and starts again; the text is rewritten on each update.
 */
#include "game/app/FPS2.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/util/Format.h"

namespace drift {

void FPS2::Update() {
    // Game time: a paused game (time scale 0) freezes the numbers.
    ++frame;
    time += engine::Time::deltaTime();
    if (time > 1) {
        // 61 frames in 1.02 s give 59.8, shown as 60.
        fps = float(frame) / time;
        average.AddValue(fps);
        frame = 0;
        time = 0;
    }
    if (engine::Text* t = targetText.get()) t->SetText(Format("fps:{0:f0}, avg:{1:f0}", fps, average.average()));
}

void FPS2::Register() {
    engine::ComponentRegistry::Get().Add<FPS2>("FPS2").Field("targetText", &FPS2::targetText);
}

} // namespace drift
