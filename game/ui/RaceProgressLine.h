#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class RectTransform;
} // namespace engine

namespace drift {

// A thin line up the screen's edge during a race: the start at its foot, the finish at its head, a
// marker for the player and a dot for every bot at their places along the road. Drawing only.
class RaceProgressLine : public engine::Component {
public:
    engine::Ref<engine::RectTransform> line;         // the markers ride its height
    engine::Ref<engine::GameObject> shownWhileRacing; // the line and its markers
    engine::Ref<engine::RectTransform> playerMarker;
    // Copied beside itself as needed, one per bot; its group is drawn under the player's marker.
    engine::Ref<engine::GameObject> botMarkerPrefab;

    // Where along the line a road parameter t (0 at the start, 1 at the road's end) sits, in the
    // line's units from its centre.
    static float MarkerOffset(float t, float lineHeight);

    void Update() override;
    static void Register();

private:
    std::vector<engine::Ref<engine::GameObject>> m_botMarkers;
};

} // namespace drift
