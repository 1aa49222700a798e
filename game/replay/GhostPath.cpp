/*
 * Converts between live placements and the whole-number poses a replay stores, and plays those
 * poses back as continuous motion. The constructor expands each pose with Place once, so At only
 * interpolates between ready placements. Sample goes the other way and needs the previous pose to
 * keep angles continuous from one to the next.
 */
#include "game/replay/GhostPath.h"

#include <algorithm>
#include <cmath>

namespace drift {

GhostPath::GhostPath(const Replay& replay) {
    // An interval of zero or less leaves the path empty, so At returns before it would divide by
    // m_interval.
    if (replay.poseIntervalMs <= 0) return;
    m_interval = replay.poseIntervalMs / 1000.0;
    m_samples.reserve(replay.poses.size());
    for (const Replay::Pose& p : replay.poses)
        m_samples.push_back(Place(p));
}

// Counts the gaps, not the samples: 11 samples at 100 ms last 1.0 s.
double GhostPath::duration() const {
    return m_samples.empty() ? 0 : double(m_samples.size() - 1) * m_interval;
}

GhostPath::Placement GhostPath::At(double seconds) const {
    if (m_samples.empty()) return {engine::Vector3{}, engine::Quaternion::identity()};
    const double at = std::clamp(seconds / m_interval, 0.0, double(m_samples.size() - 1));
    const std::size_t i = std::min(std::size_t(at), m_samples.size() - 1);
    const std::size_t last = m_samples.size() - 1;
    // The last sample has no successor to blend towards, so it is returned as it is.
    if (i == last) return m_samples[last];
    const float t = float(at - double(i));
    // Catmull-Rom through the samples: the car's speed and heading carry on across each one.
    const engine::Vector3 p0 = m_samples[i == 0 ? 0 : i - 1].position, p1 = m_samples[i].position,
                          p2 = m_samples[i + 1].position, p3 = m_samples[std::min(i + 2, last)].position;
    // At the ends of the path the missing neighbour is replaced by the end sample itself. At t = 0
    // the formula gives p1 and at t = 1 it gives p2.
    const float t2 = t * t, t3 = t2 * t;
    engine::Vector3 position = (p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 +
                                (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) *
                               0.5f;
    return {position, engine::Quaternion::Slerp(m_samples[i].rotation, m_samples[i + 1].rotation, t)};
}

Replay::Pose GhostPath::Sample(const Placement& placement, const Replay::Pose* previous) {
    Replay::Pose pose{};
    const engine::Vector3 p = placement.position;
    const float position[3] = {p.x, p.y, p.z};
    for (int c = 0; c < 3; ++c)
        pose[c] = std::int32_t(std::lround(std::clamp(position[c] * 100.f, -2e9f, 2e9f)));
    const engine::Vector3 e = placement.rotation.eulerAngles();
    const float angles[3] = {e.x, e.y, e.z};
    for (int c = 0; c < 3; ++c) {
        std::int32_t tenths = std::int32_t(std::lround(angles[c] * 10.f));
        if (previous) {
            // The same angle a whole number of turns on, nearest the one before.
            const std::int32_t before = (*previous)[3 + c];
            // After 3590 tenths, an angle of 10 gives 3580 / 3600, which rounds to 1 turn, so 3610
            // is stored instead of a jump back to 10.
            const std::int64_t turns = std::llround(double(before - tenths) / 3600.0);
            const std::int64_t unwrapped = tenths + turns * 3600;
            if (unwrapped > -2000000000 && unwrapped < 2000000000) tenths = std::int32_t(unwrapped);
        }
        pose[3 + c] = tenths;
    }
    return pose;
}

// The remainder drops the whole turns Sample may have added: 3610 becomes 1.0 degree again.
GhostPath::Placement GhostPath::Place(const Replay::Pose& pose) {
    return {engine::Vector3{pose[0] / 100.f, pose[1] / 100.f, pose[2] / 100.f},
            engine::Quaternion::Euler(float(pose[3] % 3600) / 10.f, float(pose[4] % 3600) / 10.f,
                                      float(pose[5] % 3600) / 10.f)};
}

} // namespace drift
