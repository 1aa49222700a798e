#pragma once
// Internal to engine/physics. The engine's vectors and rotations map one to one onto Bullet's:
// both use the same quaternion product, so no axis is flipped on the way.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <btBulletDynamicsCommon.h>

namespace engine::detail {

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
// Bullet's rotation matrix divides by the quaternion's length, so no normalising here.
inline btTransform MakePose(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q), ToBt(p));
}

} // namespace engine::detail
