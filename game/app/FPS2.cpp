#include "game/app/FPS2.h"

#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/util/Format.h"

namespace drift {

void FPS2::Update() {
    // Game time: a paused game (time scale 0) freezes the numbers.
    ++frame;
    time += engine::Time::deltaTime();
    if (time > 1) {
        fps = float(frame) / time;
        average.AddValue(fps);
        frame = 0;
        time = 0;
    }
    if (engine::Text* t = targetText.get()) t->text = Format("fps:{0:f0}, avg:{1:f0}", fps, average.average());
}

} // namespace drift
