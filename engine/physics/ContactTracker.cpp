#include "engine/physics/ContactTracker.h"

#include "engine/core/Error.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <unordered_map>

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
    return o->getUserIndex() == kOwnerCollider &&
           static_cast<const ColliderProxy*>(o->getUserPointer())->trigger;
}

bool Dynamic(const ColliderProxy* p) {
    return p->body && !p->body->kinematic;
}

} // namespace

ContactTracker::Key ContactTracker::MakeKey(const ColliderProxy* x, const ColliderProxy* y) {
    return x->collider->instanceId() < y->collider->instanceId() ? Key{x, y} : Key{y, x};
}

ContactTracker::Side ContactTracker::MakeSide(const ColliderProxy* p) const {
    Side s;
    s.collider = p->collider;
    if (p->body) {
        s.rigidbody = p->body->rb;
        GameObject* bodyObject = p->body->rb->gameObject();
        if (bodyObject != p->collider->gameObject()) s.bodyObject = bodyObject;
        s.velocity = FromBt(p->body->preStepVelocity);
    }
    return s;
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
    std::vector<Key> triggers;
    std::unordered_set<Key, KeyHash> triggerSet;
    std::vector<SolidPair> solids;
    std::unordered_map<Key, size_t, KeyHash> solidIndex;

    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool trigger = IsTriggerObject(o0) || IsTriggerObject(o1);
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > (trigger ? 0.f : kContactOffset)) continue;
            ColliderProxy* c0 = m_world.ColliderOf(o0, pt.m_index0);
            ColliderProxy* c1 = m_world.ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            Key key = MakeKey(c0, c1);
            if (trigger) {
                if (triggerSet.insert(key).second) triggers.push_back(key);
                continue;
            }
            if (!Dynamic(c0) && !Dynamic(c1)) continue;
            auto [it, fresh] = solidIndex.try_emplace(key, solids.size());
            if (fresh) solids.push_back({key, {}});
            auto& contacts = solids[it->second].contacts;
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
    std::erase_if(triggers, [&](const Key& k) {
        bool dying = Dying(k.a) || Dying(k.b);
        if (dying) triggerSet.erase(k);
        return dying;
    });
    std::erase_if(solids, [](const SolidPair& p) { return Dying(p.key.a) || Dying(p.key.b); });

    for (const Key& k : m_triggerPairs)
        if (!triggerSet.count(k) && !Dying(k.a) && !Dying(k.b))
            m_events.push_back({Kind::TriggerExit, MakeSide(k.a), MakeSide(k.b), {}});
    for (const Key& k : triggers)
        if (!m_triggerSet.count(k))
            m_events.push_back({Kind::TriggerEnter, MakeSide(k.a), MakeSide(k.b), {}});
    for (auto& p : solids)
        if (!m_solidSet.count(p.key))
            m_events.push_back(
                {Kind::CollisionEnter, MakeSide(p.key.a), MakeSide(p.key.b), std::move(p.contacts)});

    m_triggerPairs = std::move(triggers);
    m_triggerSet = std::move(triggerSet);
    m_solidPairs.clear();
    m_solidSet.clear();
    for (const auto& p : solids) {
        m_solidPairs.push_back(p.key);
        m_solidSet.insert(p.key);
    }
}

void ContactTracker::Forget(const ColliderProxy* proxy) {
    auto involves = [proxy](const Key& k) { return k.a == proxy || k.b == proxy; };
    std::erase_if(m_triggerPairs, involves);
    std::erase_if(m_triggerSet, involves);
    std::erase_if(m_solidPairs, involves);
    std::erase_if(m_solidSet, involves);
}

void ContactTracker::Deliver() {
    // Handlers may step into physics again (a ray cast, a new collider): work on a private list.
    std::vector<Event> events = std::move(m_events);
    m_events.clear();
    for (const Event& e : events) {
        Send(e, true);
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

    std::vector<Ref<Component>> receivers;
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
            LogCurrentException();
        }
    }
}

} // namespace engine::detail
