#pragma once
// Internal to engine/physics: turns the contact manifolds of a step into enter/exit notifications.
#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsProxies.h"

#include <btBulletDynamicsCommon.h>
#include <cstdint>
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

    // Pair -> number, open addressing; cleared in O(1) by a generation stamp and never shrunk, so a
    // steady step allocates nothing.
    class PairTable {
    public:
        // The value stored for key, or inserts `value` and returns it.
        uint32_t FindOrInsert(const Key& key, uint32_t value);
        bool Contains(const Key& key) const;
        void Clear();
        void Swap(PairTable& other) noexcept;

    private:
        size_t Slot(const Key& key) const;
        void Grow();
        struct Entry {
            Key key;
            uint32_t value;
            uint32_t stamp;
        };
        std::vector<Entry> m_entries;
        uint32_t m_stamp = 1;
        size_t m_size = 0;
    };

    static Key MakeKey(const ColliderProxy* x, const ColliderProxy* y);
    Side MakeSide(const ColliderProxy* p) const;
    void Send(const Event& e, bool fromA);
    void RebuildTables();

    PhysicsWorld& m_world;
    std::vector<Key> m_triggerPairs; // last step's, in discovery order
    PairTable m_triggerSet;
    std::vector<Key> m_solidPairs;
    PairTable m_solidSet;
    std::vector<Event> m_events;
    std::vector<Ref<Component>> m_receivers; // Send's
    // This step's, kept between steps for their memory.
    std::vector<Key> m_newTriggers;
    PairTable m_newTriggerSet;
    std::vector<SolidPair> m_newSolids; // the first m_newSolidCount are this step's
    size_t m_newSolidCount = 0;
    PairTable m_newSolidIndex;
};

} // namespace engine::detail
