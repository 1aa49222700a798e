#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

// Counts what enters and leaves the trigger on its object, and tints the object's renderer while
// something is inside (the sandbox's gate).
class TriggerCounter : public Component {
public:
    Color idleColor{0.3f, 0.8f, 1.f, 0.25f};
    Color occupiedColor{0.3f, 1.f, 0.4f, 0.45f};

    int enterCount() const { return m_enters; }
    int exitCount() const { return m_exits; }
    int insideCount() const { return m_enters - m_exits; }

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    void ShowState();

    int m_enters = 0, m_exits = 0;
};

} // namespace engine
