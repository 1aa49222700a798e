#pragma once
// Where a recorded run's car was at any moment of its race: the replay's poses, taken every
// Replay::poseIntervalMs from the start press, placed between samples along a smooth curve. The
// recorder turns the live car into poses with Sample; a ghost car drives by At.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/replay/Replay.h"

#include <vector>

namespace drift {

class GhostPath {
public:
    struct Placement {
        engine::Vector3 position;
        engine::Quaternion rotation;
    };

    GhostPath() = default;
    explicit GhostPath(const Replay& replay);

    bool empty() const { return m_samples.empty(); }
    // Race seconds to the last sample.
    double duration() const;
    // The placement `seconds` after the start press; before it the first sample, after the end the last.
    Placement At(double seconds) const;

    // The pose of a placement in the file's units, its angles kept within half a turn of `previous`'s.
    static Replay::Pose Sample(const Placement& placement, const Replay::Pose* previous);
    static Placement Place(const Replay::Pose& pose);

private:
    std::vector<Placement> m_samples;
    double m_interval = 0.1;
};

} // namespace drift
