#pragma once
#include <string>

#include "engine/core/Component.h"
#include "game/framework/DependencyInjector.h"

namespace drift {

// A state of the application's state machine: a component on one object of the States tree.
// The machine switches its object (shown or not) and its component (per-frame calls or not).
class BaseState : public engine::Component, public DI::Injectable {
public:
    static void Register();
    std::string m_stateScene; // a scene to load before this state becomes current
    bool m_isPopupState = false;

    const std::string& stateScene() const { return m_stateScene; }
    bool isPopupState() const { return m_isPopupState; }
    void setIsPopupState(bool v) { m_isPopupState = v; }
    BaseState* parent() const;
    bool isCurrent() const;

    // The object's name without the current-state tag.
    std::string DisplayName() const;

    virtual std::string ToString() const;
    virtual void OnEnter();
    virtual void OnExit();
    virtual void OnPaused();
    virtual void OnResume();
    virtual void OnInit() {}
    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}

    void OnEnable() override;
};

} // namespace drift
