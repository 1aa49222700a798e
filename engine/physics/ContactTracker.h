#pragma once
// Internal to engine/physics: turns the contact manifolds of a step into enter/exit notifications.
#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsProxies.h"

#include <btBulletDynamicsCommon.h>
#include <unordered_set>
#include <vector>

namespace engine::detail {

class PhysicsWorld;

// Keeps the trigger overlaps and solid contacts of the last step, compares them with the new
// step's, and buffers what changed. Delivery happens after the step, outside Bullet, and every
// notification checks that both colliders still live (a handler may destroy anything).
class ContactTracker {
public:
    explicit ContactTracker(PhysicsWorld& world) : m_world(world) {}

    void Collect(btDispatcher& dispatcher);
    void Deliver();
    // A collider left the world: its pairs go without a notification.
    void Forget(const ColliderProxy* proxy);
    int pairCount() const { return int(m_triggerPairs.size() + m_solidPairs.size()); }

private:
    struct Key {
        const ColliderProxy* a;
        const ColliderProxy* b;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.a) * 31 ^ std::hash<const void*>()(k.b);
        }
    };
    enum class Kind { TriggerEnter, TriggerExit, CollisionEnter };
    struct Side {
        Ref<Collider> collider;
        Ref<GameObject> bodyObject; // the Rigidbody's object when it is not the collider's own
        Ref<Rigidbody> rigidbody;
        Vector3 velocity;
    };
    struct Event {
        Kind kind;
        Side a, b;
        std::vector<ContactPoint> contacts; // seen from a
    };
    struct SolidPair {
        Key key;
        std::vector<ContactPoint> contacts; // seen from key.a
    };

    static Key MakeKey(const ColliderProxy* x, const ColliderProxy* y);
    Side MakeSide(const ColliderProxy* p) const;
    void Send(const Event& e, bool fromA);

    PhysicsWorld& m_world;
    std::vector<Key> m_triggerPairs; // last step's, in discovery order
    std::unordered_set<Key, KeyHash> m_triggerSet;
    std::vector<Key> m_solidPairs;
    std::unordered_set<Key, KeyHash> m_solidSet;
    std::vector<Event> m_events;
};

} // namespace engine::detail
