#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace engine {
class GameObject;
} // namespace engine

namespace drift {

// Three small stars by the live score: each lights, with a pop and its note, the moment the score
// passes its threshold during the race (the first is lit from the start). Drawing and sound only.
class ScoreStarsCue : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> litStars; // the lit image of star 1, 2, 3

    int shownStars() const { return m_shown; }

    void OnEnable() override;
    void Update() override;
    static void Register();

private:
    void Show(int stars, bool announce);
    engine::Task Pop(engine::Ref<engine::GameObject> star);
    int m_shown = 0;
};

} // namespace drift
