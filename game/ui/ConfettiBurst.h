#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace engine {
class Image;
} // namespace engine

namespace drift {

// A finish that feels like one: a burst of paper confetti over the result screen when the car
// arrived in one piece. Drawing only, with its own random numbers.
class ConfettiBurst : public engine::Component {
public:
    engine::Ref<engine::Image> piecePrefab; // copied `count` times beside itself
    int count = 56;
    float seconds = 2.4f;
    float gravity = 2400; // screen units a second squared

    bool bursting() const { return m_bursting; }

    void OnEnable() override;
    static void Register();

private:
    float Next01();
    engine::Task Burst();
    std::vector<engine::Ref<engine::Image>> m_pieces;
    uint32_t m_seed = 777;
    bool m_bursting = false;
};

} // namespace drift
