/*
 * Turns Bullet's contact manifolds into enter and exit notifications. Collect reduces the
 * manifolds to unique collider pairs, compares them with the pairs kept from its previous run and
 * queues the differences; Deliver then sends each queued event to both sides. Triggers produce
 * enters and exits, solid contacts only enters. The kept pairs hold raw proxy pointers that the
 * next Collect reads, so Forget must run before a proxy is freed.
 */
#include "engine/physics/ContactTracker.h"

#include "engine/core/Error.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>

namespace engine::detail {

namespace {

constexpr float kContactOffset = 0.01f; // solids this close count as touching
constexpr size_t kMaxContacts = 8;

// Destroy() takes effect at the end of the frame; from the call on, the object reports nothing.
bool Dying(const Collider* c) {
    if (!c || !c->isAlive()) return true;
    for (const Transform* t = c->transform(); t; t = t->parent())
        if (t->gameObject()->destroyQueued()) return true;
    return false;
}

bool Dying(const ColliderProxy* p) {
    return Dying(p->collider);
}

bool IsTriggerObject(const btCollisionObject* o) {
    // The index is tested first, because the user pointer is read as a ColliderProxy only for
    // objects marked kOwnerCollider.
    return o->getUserIndex() == kOwnerCollider &&
           static_cast<const ColliderProxy*>(o->getUserPointer())->trigger;
}

bool Dynamic(const ColliderProxy* p) {
    return p->body && !p->body->kinematic;
}

} // namespace

ContactTracker::Key ContactTracker::MakeKey(const ColliderProxy* x, const ColliderProxy* y) {
    // Ordering by instance id gives one key whichever way round Bullet reports the pair: ids 7 and
    // 3 always become {3, 7}.
    return x->collider->instanceId() < y->collider->instanceId() ? Key{x, y} : Key{y, x};
}

ContactTracker::Side ContactTracker::MakeSide(const ColliderProxy* p) const {
    Side s;
    s.collider = p->collider;
    if (p->body) {
        s.rigidbody = p->body->rb;
        GameObject* bodyObject = p->body->rb->gameObject();
        // Left empty when body and collider share an object, so Send doesn't notify the same
        // components twice.
        if (bodyObject != p->collider->gameObject()) s.bodyObject = bodyObject;
        s.velocity = FromBt(p->body->preStepVelocity);
    }
    return s;
}

// The size starts at 64 and doubles, so it is a power of two and the mask can stand in for a
// modulo. Callers must not get here with an empty table: FindOrInsert grows it first and Contains
// returns early.
size_t ContactTracker::PairTable::Slot(const Key& key) const {
    size_t h = KeyHash()(key);
    h ^= h >> 17;
    h *= 0x9E3779B97F4A7C15ull;
    return (h >> 16) & (m_entries.size() - 1);
}

void ContactTracker::PairTable::Grow() {
    std::vector<Entry> old;
    old.swap(m_entries);
    m_entries.assign(old.empty() ? 64 : old.size() * 2, Entry{{nullptr, nullptr}, 0, 0});
    const uint32_t stamp = m_stamp;
    // New entries carry stamp 0, so with the live stamp at 1 the table reads as empty; only
    // entries live under the old stamp are put back, with their values.
    m_stamp = 1;
    m_size = 0;
    for (const Entry& e : old)
        if (e.stamp == stamp) FindOrInsert(e.key, e.value);
}

uint32_t ContactTracker::PairTable::FindOrInsert(const Key& key, uint32_t value) {
    // Keeps the table at most half full, so a probe always meets a free slot and ends. With 64
    // slots and 32 entries, 33 * 2 = 66 exceeds 64 and the table doubles.
    if ((m_size + 1) * 2 > m_entries.size()) Grow();
    for (size_t i = Slot(key);; i = (i + 1) & (m_entries.size() - 1)) {
        Entry& e = m_entries[i];
        if (e.stamp != m_stamp) {
            e = {key, value, m_stamp};
            ++m_size;
            return value;
        }
        if (e.key == key) return e.value;
    }
}

bool ContactTracker::PairTable::Contains(const Key& key) const {
    if (m_size == 0) return false;
    for (size_t i = Slot(key);; i = (i + 1) & (m_entries.size() - 1)) {
        const Entry& e = m_entries[i];
        // A stale slot ends the search, which holds only because entries are never removed singly.
        if (e.stamp != m_stamp) return false;
        if (e.key == key) return true;
    }
}

// Raising the stamp makes every entry stale at once, without touching the slots.
void ContactTracker::PairTable::Clear() {
    m_size = 0;
    if (++m_stamp == 0) { // wrapped: old stamps could match again
        for (Entry& e : m_entries) e.stamp = 0;
        m_stamp = 1;
    }
}

void ContactTracker::PairTable::Swap(PairTable& other) noexcept {
    m_entries.swap(other.m_entries);
    std::swap(m_stamp, other.m_stamp);
    std::swap(m_size, other.m_size);
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
    std::vector<Key>& triggers = m_newTriggers;
    PairTable& triggerSet = m_newTriggerSet;
    triggers.clear();
    triggerSet.Clear();
    m_newSolidIndex.Clear();
    m_newSolidCount = 0;

    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool trigger = IsTriggerObject(o0) || IsTriggerObject(o1);
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Triggers need real overlap, while solids may be slightly apart: at a distance of
            // 0.005 a solid pair counts and a trigger pair does not.
            if (pt.getDistance() > (trigger ? 0.f : kContactOffset)) continue;
            ColliderProxy* c0 = m_world.ColliderOf(o0, pt.m_index0);
            ColliderProxy* c1 = m_world.ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            Key key = MakeKey(c0, c1);
            if (trigger) {
                // The next free index is offered as the value. Stored values are all smaller, so
                // getting it back means the pair is new.
                if (triggerSet.FindOrInsert(key, uint32_t(triggers.size())) == triggers.size()) triggers.push_back(key);
                continue;
            }
            // Solid pairs need a non-kinematic body on at least one side; trigger pairs were
            // handled above and are exempt.
            if (!Dynamic(c0) && !Dynamic(c1)) continue;
            size_t index = m_newSolidIndex.FindOrInsert(key, uint32_t(m_newSolidCount));
            if (index == m_newSolidCount) {
                // m_newSolids never shrinks; m_newSolidCount marks the part in use, so the contact
                // vectors keep their memory between runs.
                if (m_newSolids.size() == m_newSolidCount) m_newSolids.emplace_back();
                m_newSolids[m_newSolidCount].key = key;
                m_newSolids[m_newSolidCount].contacts.clear();
                ++m_newSolidCount;
            }
            auto& contacts = m_newSolids[index].contacts;
            if (contacts.size() >= kMaxContacts) continue;
            // Bullet's normal points from body 1 to body 0, i.e. toward key.a when c0 is key.a.
            bool flip = key.a != c0;
            ContactPoint cp;
            cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            cp.normal = FromBt(flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
            cp.separation = pt.getDistance();
            cp.thisCollider = key.a->collider;
            cp.otherCollider = key.b->collider;
            contacts.push_back(cp);
        }
    }

    // Pairs with a dying collider leave quietly: no exit now, no enter, nothing kept.
    auto dyingKey = [](const Key& k) { return Dying(k.a) || Dying(k.b); };
    bool triggersDropped = std::erase_if(triggers, dyingKey) > 0;
    size_t kept = 0;
    for (size_t i = 0; i < m_newSolidCount; ++i)
        if (!dyingKey(m_newSolids[i].key)) {
            // Swapping instead of overwriting keeps the dropped pair's contact buffer for reuse.
            if (kept != i) std::swap(m_newSolids[kept], m_newSolids[i]);
            ++kept;
        }
    m_newSolidCount = kept;
    // The table cannot drop single entries, so it is refilled. m_newSolidIndex needs no such
    // repair, as nothing looks in it again before the next Clear.
    if (triggersDropped) {
        triggerSet.Clear();
        for (uint32_t i = 0; i < triggers.size(); ++i) triggerSet.FindOrInsert(triggers[i], i);
    }

    for (const Key& k : m_triggerPairs)
        if (!triggerSet.Contains(k) && !Dying(k.a) && !Dying(k.b))
            m_events.push_back({Kind::TriggerExit, MakeSide(k.a), MakeSide(k.b), {}});
    for (const Key& k : triggers)
        if (!m_triggerSet.Contains(k)) m_events.push_back({Kind::TriggerEnter, MakeSide(k.a), MakeSide(k.b), {}});
    for (size_t i = 0; i < m_newSolidCount; ++i) {
        SolidPair& p = m_newSolids[i];
        if (!m_solidSet.Contains(p.key))
            m_events.push_back({Kind::CollisionEnter, MakeSide(p.key.a), MakeSide(p.key.b), p.contacts});
    }

    // This run's pairs become the baseline for the next comparison; the old buffers go back to be
    // cleared and reused.
    m_triggerPairs.swap(triggers);
    m_triggerSet.Swap(triggerSet);
    m_solidPairs.clear();
    m_solidSet.Clear();
    for (size_t i = 0; i < m_newSolidCount; ++i) {
        m_solidPairs.push_back(m_newSolids[i].key);
        m_solidSet.FindOrInsert(m_newSolids[i].key, uint32_t(i));
    }
}

void ContactTracker::RebuildTables() {
    m_triggerSet.Clear();
    for (uint32_t i = 0; i < m_triggerPairs.size(); ++i) m_triggerSet.FindOrInsert(m_triggerPairs[i], i);
    m_solidSet.Clear();
    for (uint32_t i = 0; i < m_solidPairs.size(); ++i) m_solidSet.FindOrInsert(m_solidPairs[i], i);
}

// Drops the proxy's pairs without queuing an exit. Events already queued stay, since they hold
// Sides rather than proxies.
void ContactTracker::Forget(const ColliderProxy* proxy) {
    auto involves = [proxy](const Key& k) { return k.a == proxy || k.b == proxy; };
    std::erase_if(m_triggerPairs, involves);
    std::erase_if(m_solidPairs, involves);
    RebuildTables();
}

void ContactTracker::Deliver() {
    // Handlers may step into physics again (a ray cast, a new collider): work on a private list.
    std::vector<Event> events = std::move(m_events);
    m_events.clear();
    for (const Event& e : events) {
        Send(e, true);
        // Send checks both colliders afresh, so if a handler on the first side destroys either
        // object, the second side hears nothing.
        Send(e, false);
    }
}

// To every component of the collider's object, and of its body's object when that is another one.
void ContactTracker::Send(const Event& e, bool fromA) {
    const Side& self = fromA ? e.a : e.b;
    const Side& other = fromA ? e.b : e.a;
    Collider* me = self.collider.get();
    Collider* them = other.collider.get();
    if (Dying(me) || Dying(them)) return;

    // The list is this tracker's, reused event after event; handlers cannot reach Send again.
    std::vector<Ref<Component>>& receivers = m_receivers;
    receivers.clear();
    // Listed before any handler runs, because a handler may add or remove components; each Ref is
    // checked again before its call.
    for (auto& c : me->gameObject()->components())
        receivers.emplace_back(c.get());
    if (GameObject* bodyObject = self.bodyObject.get())
        for (auto& c : bodyObject->components())
            receivers.emplace_back(c.get());

    Collision collision;
    if (e.kind == Kind::CollisionEnter) {
        collision.collider = them;
        collision.gameObject = them->gameObject();
        collision.rigidbody = other.rigidbody.get();
        collision.relativeVelocity = other.velocity - self.velocity;
        collision.contacts = e.contacts;
        // Contacts are stored from side a's view, so for side b the normal is reversed and the
        // colliders trade places.
        if (!fromA) {
            for (auto& cp : collision.contacts) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
            }
        }
        if (!collision.contacts.empty()) {
            collision.point = collision.contacts[0].point;
            collision.normal = collision.contacts[0].normal;
        }
    }

    for (auto& r : receivers) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (!other.collider) break; // destroyed by an earlier handler
        try {
            switch (e.kind) {
            case Kind::TriggerEnter:
                c->OnTriggerEnter(them);
                break;
            case Kind::TriggerExit:
                c->OnTriggerExit(them);
                break;
            case Kind::CollisionEnter:
                c->OnCollisionEnter(collision);
                break;
            }
        } catch (...) {
            // Caught for each component, so one throwing handler doesn't keep the rest from being
            // notified.
            LogCurrentException();
        }
    }
    receivers.clear();
}

} // namespace engine::detail
