/*
 * Common base of the game's states, which are components on scene objects. The hierarchy gives a
 * state its parent, the States singleton decides which one is current, and the default transition
 * hooks only log.
 */
#include "game/app/states/BaseState.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/app/states/States.h"
#include "game/util/Format.h"

namespace drift {

// Looks one level up only: a plain object between two states makes this null.
BaseState* BaseState::parent() const {
    engine::Transform* p = transform()->parent();
    return p ? p->gameObject()->GetComponent<BaseState>() : nullptr;
}

bool BaseState::isCurrent() const { return States::instance() && States::instance()->current() == this; }

std::string BaseState::DisplayName() const {
    std::string n = name();
    const std::string tag = States::CURRENT_TAGNAME;
    // Strips the marker from the end of the name. The length check comes first because the
    // unsigned subtraction would wrap for a shorter name.
    if (n.size() >= tag.size() && n.compare(n.size() - tag.size(), tag.size(), tag) == 0) n.resize(n.size() - tag.size());
    return n;
}

std::string BaseState::ToString() const { return Format("{0} ({1})", DisplayName(), TypeName()); }

void BaseState::OnEnter() { States::LogState(this, "ENTER"); }
void BaseState::OnExit() { States::LogState(this, "EXIT"); }
void BaseState::OnPaused() { States::LogState(this, "PAUSED"); }
void BaseState::OnResume() { States::LogState(this, "RESUME"); }

// An override has to call this, or the state's dependencies are not injected here.
void BaseState::OnEnable() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void BaseState::Register() {
    engine::ComponentRegistry::Get().Add<BaseState>("BaseState").Field("m_stateScene", &BaseState::m_stateScene);
}

} // namespace drift
