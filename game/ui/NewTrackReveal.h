#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace engine {
class GameObject;
} // namespace engine

namespace drift {

struct GeneratedTrackData;

// "NEW TRACK" in the garage when the track number went up since the last garage of this run: the
// banner pops in under the track number, holds, and fades away.
class NewTrackReveal : public engine::Component {
public:
    engine::Ref<engine::GameObject> banner;
    float holdSeconds = 2.2f;

    // Whether a garage on `track` reveals it, after a garage on `lastShown` (0: none this run).
    static bool ShouldReveal(int track, int lastShown) { return lastShown > 0 && track > lastShown; }
    // The track of the last garage of this run.
    static int lastShownTrack() { return s_lastShownTrack; }
    static void ResetForTests() { s_lastShownTrack = 0; }

    void OnEnable() override;
    void OnDisable() override;
    // The race controller's "track ready" event.
    void OnRaceLoadingFinished(const GeneratedTrackData& track);
    static void Register();

private:
    engine::Task Reveal();
    static inline int s_lastShownTrack = 0;
};

} // namespace drift
