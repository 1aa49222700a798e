#pragma once
#include <cstdint>
#include <memory>
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Behaviour attached to a GameObject. The world calls the hooks in a fixed order (see World.h):
// Awake and OnEnable when the object becomes active (at instantiation for active objects), Start
// before the component's first frame step, then FixedUpdate / Update / LateUpdate every step, and
// OnDisable / OnDestroy at the end of the frame in which it was destroyed.
struct TemplateOrigin;

class Component : public Object {
public:
    ~Component() override;

    // The template entry this component was made from (null for one added in code): a copy of a
    // live object replays what cannot be copied from the live fields, such as event bindings.
    const std::shared_ptr<const TemplateOrigin>& templateOrigin() const { return m_templateOrigin; }
    void SetTemplateOrigin(std::shared_ptr<const TemplateOrigin> origin) { m_templateOrigin = std::move(origin); }

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;
    const std::string& name() const;
    // The class name without namespace ("Car"), for log lines and lookups by name.
    std::string TypeName() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool started() const { return m_started; }

    TaskHandle StartTask(Task task);
    void StopAllTasks();

    // Timers on game time, named so they can be cancelled by name.
    void Invoke(const std::string& name, std::function<void()> fn, float delay);
    void InvokeRepeating(const std::string& name, std::function<void()> fn, float delay, float period);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions do nothing and tell the world this component needs no such call, so the
    // per-frame walks skip it from then on (an override calls them only to say it needs no more calls).
    virtual void FixedUpdate() { m_unusedHooks |= kNoFixedUpdate; }
    virtual void Update() { m_unusedHooks |= kNoUpdate; }
    virtual void LateUpdate() { m_unusedHooks |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    std::shared_ptr<const TemplateOrigin> m_templateOrigin;
    friend class GameObject;
    friend class World;

    GameObject* m_gameObject = nullptr;
    static constexpr uint8_t kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4;
    uint8_t m_unusedHooks = 0;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_onEnableCalled = false; // between OnEnable and OnDisable
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyQueued = false;
};

} // namespace engine
