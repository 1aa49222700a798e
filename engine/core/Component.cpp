/*
 * Connects a component to its object and to the world that runs it. Enabling is reported to the
 * world, tasks go to its scheduler under this component as owner, and timers are entries in the
 * world's single list, found again by owner and name. Cancelling only marks an entry, which leaves
 * the list's layout alone even if a timer's own function cancels.
 */
#include "engine/core/Component.h"

#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return m_gameObject ? m_gameObject->transform() : nullptr; }

const std::string& Component::name() const {
    static const std::string empty;
    return m_gameObject ? m_gameObject->name() : empty;
}

std::string Component::TypeName() const {
    // typeid sees the most derived class, so a Car in namespace engine gives "engine::Car" and
    // then "Car".
    std::string full = Demangle(typeid(*this).name());
    auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && isAlive() && m_gameObject && m_gameObject->activeInHierarchy();
}

void Component::setEnabled(bool value) {
    if (m_enabled == value) return;
    m_enabled = value;
    if (m_gameObject) GameObject::NotifyTreeChanged(m_gameObject->transform());
    // Apart from the tree notice above, the world hears of the change only for an awoken component
    // on an active object.
    if (!m_gameObject || !m_gameObject->activeInHierarchy() || !m_awoken) return;
    if (value) World::Get().ComponentBecameActive(this);
    else World::Get().ComponentBecameInactive(this);
}

TaskHandle Component::StartTask(Task task) {
    if (!m_gameObject || !m_gameObject->activeInHierarchy()) {
        throw Error("Cannot start a task on " + TypeName() + " of the inactive object \"" + name() + "\"");
    }
    return World::Get().tasks().Start(std::move(task), this);
}

void Component::StopAllTasks() { World::Get().tasks().StopAllFor(this); }

void InvokeImpl(Component* c, const std::string& name, std::function<void()> fn, float delay, float period,
                bool repeat) {
    World::Timer t{c, c->lifeBlock(), name, std::move(fn), 0, period, repeat};
    // Due on game time: at 10 seconds, a delay of 0.5 makes the timer due at 10.5.
    t.due = Time::timeAsDouble() + delay;
    World::Get().m_timers.push_back(std::move(t));
}

void Component::Invoke(const std::string& name, std::function<void()> fn, float delay) {
    InvokeImpl(this, name, std::move(fn), delay, 0, false);
}

void Component::InvokeRepeating(const std::string& name, std::function<void()> fn, float delay, float period) {
    InvokeImpl(this, name, std::move(fn), delay, period, true);
}

void Component::CancelInvoke(const std::string& name) {
    for (auto& t : World::Get().m_timers)
        if (t.owner == this && t.name == name) t.cancelled = true;
}

void Component::CancelInvoke() {
    for (auto& t : World::Get().m_timers)
        if (t.owner == this) t.cancelled = true;
}

bool Component::IsInvoking(const std::string& name) const {
    // Cancelled entries can still be in the list, so the mark is tested too.
    for (auto& t : World::Get().m_timers)
        if (t.owner == this && t.name == name && !t.cancelled) return true;
    return false;
}

} // namespace engine
