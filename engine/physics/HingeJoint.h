#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {

class Rigidbody;
namespace detail {
struct JointProxy;
class PhysicsWorld;
} // namespace detail

// Holds this object's Rigidbody to `connectedBody` (or to its place in the world when none) at
// `anchor`, letting it turn only about `axis` (both in this object's local space). The connected
// side's anchor is taken from where the two bodies are when they are first joined, so setting
// `connectedBody` later (at Start, say) keeps the body where it hangs.
class HingeJoint : public Component {
public:
    ~HingeJoint() override;

    Ref<Rigidbody> connectedBody;
    Vector3 anchor;
    Vector3 axis = Vector3::right();
    bool useLimits = false;
    float minAngle = 0; // degrees
    float maxAngle = 0;

    // True while the joint holds its bodies in the physics world.
    bool isConnected() const;

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class detail::PhysicsWorld;
    detail::JointProxy* m_proxy = nullptr;
};

} // namespace engine
