#pragma once
#include <string>

#include "engine/content/Template.h"
#include "engine/core/Component.h"

namespace drift {

// Placed in the first scene: creates the persistent state machine and names the start state.
class StatesStarter : public engine::Component {
public:
    static void Register();
    engine::TemplateRef m_statesPrefab;
    std::string m_startStateType;

    const std::string& startStateType() const { return m_startStateType; }
    void Awake() override;
};

} // namespace drift
