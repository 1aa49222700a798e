#pragma once

namespace drift {

// Tricks that earn a bonus during a race; every kind is worth the same.
enum class DrivingTricks : int { CloseCall = 0, NearMiss = 1, Ball = 2, Zombie = 3 };

inline constexpr DrivingTricks ALL_DRIVING_TRICKS[] = {DrivingTricks::CloseCall, DrivingTricks::NearMiss,
                                                       DrivingTricks::Ball, DrivingTricks::Zombie};

} // namespace drift
