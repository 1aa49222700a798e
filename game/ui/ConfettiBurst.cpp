/*
 * Throws a burst of paper pieces when the object is enabled while the player's car still has
 * health. OnEnable hides the template piece and starts Burst, which makes the copies, gives each a
 * random launch, moves them frame by frame and hides them at the end. The copies stay in m_pieces
 * for the next burst, so a later one creates just those still lacking.
 */
#include "game/ui/ConfettiBurst.h"

#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectCopy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/cars/Car.h"
#include "game/race/GameController.h"

namespace drift {

namespace {
const engine::Color PAPER[] = {{1, 0.82f, 0.25f}, {0.21f, 0.84f, 1}, {1, 0.3f, 0.43f}, {0.45f, 0.9f, 0.4f},
                               {1, 1, 1},          {0.7f, 0.5f, 1}};
} // namespace

// The sequence follows from m_seed alone, so equal seeds give equal bursts. With a 32-bit seed the
// shift leaves 24 bits, which a float holds exactly, so the result stays below 1.
float ConfettiBurst::Next01() {
    m_seed = m_seed * 1664525u + 1013904223u;
    return float(m_seed >> 8) / float(1u << 24);
}

void ConfettiBurst::OnEnable() {
    // A burst cut short never reaches the line that clears this flag, so it is cleared here as
    // well.
    m_bursting = false;
    if (auto* prefab = piecePrefab.get()) prefab->gameObject()->SetActive(false);
    GameController* gc = GameController::Instance();
    Car* car = gc ? gc->playerCar() : nullptr;
    if (car && car->currentHP() > 0) StartTask(Burst());
}

engine::Task ConfettiBurst::Burst() {
    engine::Image* prefab = piecePrefab.get();
    if (!prefab) co_return;
    m_bursting = true;
    while (int(m_pieces.size()) < count) {
        engine::GameObject* copy = engine::Instantiate(*prefab->gameObject(), prefab->transform()->parent());
        // If a copy cannot be made, the burst goes on with the pieces it has.
        if (!copy) break;
        m_pieces.push_back(copy->GetComponent<engine::Image>());
    }
    struct Flight {
        engine::Vector2 position, velocity;
        float spin, angle;
    };
    std::vector<Flight> flights;
    for (auto& ref : m_pieces) {
        engine::Image* piece = ref.get();
        if (!piece) continue;
        piece->gameObject()->SetActive(true);
        // The factor just under 6 keeps the index within the six colours: 0.5 gives 2.9995, so
        // index 2.
        engine::Color c = PAPER[size_t(Next01() * 5.999f)];
        piece->color = c;
        // The range is 0.15 to 0.85 of a half turn, about 27 to 153 degrees; a draw of 0.5 goes
        // straight up.
        float angle = 3.14159f * (0.15f + 0.7f * Next01()); // upward, fanned out
        float speed = 900 + 1100 * Next01();
        flights.push_back({{0, 0}, {std::cos(angle) * speed, std::sin(angle) * speed}, 360 + 900 * Next01(), 360 * Next01()});
    }
    // Unscaled time keeps the paper flying when game time is slowed or stopped.
    for (float t = 0; t < seconds; t += engine::Time::unscaledDeltaTime()) {
        float dt = engine::Time::unscaledDeltaTime();
        // Opaque until the last 0.6 s, then fading evenly: with seconds at 2, t = 1.7 gives 0.3 /
        // 0.6 = 0.5.
        float alpha = t < seconds - 0.6f ? 1.f : (seconds - t) / 0.6f;
        for (size_t i = 0; i < flights.size() && i < m_pieces.size(); ++i) {
            engine::Image* piece = m_pieces[i].get();
            // A piece may be destroyed between frames, so its reference is checked each time.
            if (!piece) continue;
            Flight& f = flights[i];
            f.velocity.y -= gravity * dt;
            f.velocity = f.velocity * (1 - 0.9f * dt); // paper is slowed by the air
            f.position = f.position + f.velocity * dt;
            f.angle += f.spin * dt;
            piece->gameObject()->GetComponent<engine::RectTransform>()->SetAnchoredPosition(f.position);
            // The width follows the cosine of the angle, converted to radians, from 1 at 0 degrees
            // down to 0.2 at 90, so a piece never vanishes edge-on.
            piece->transform()->setLocalRotation(engine::Quaternion::Euler(0, 0, f.angle));
            // Turning paper catches the light and loses it.
            piece->transform()->setLocalScale({std::fabs(std::cos(f.angle * 0.0174533f)) * 0.8f + 0.2f, 1, 1});
            piece->color.a = alpha;
        }
        co_await engine::NextFrame{};
    }
    for (auto& ref : m_pieces)
        if (engine::Image* piece = ref.get()) piece->gameObject()->SetActive(false);
    m_bursting = false;
}

void ConfettiBurst::Register() {
    engine::ComponentRegistry::Get()
        .Add<ConfettiBurst>("ConfettiBurst")
        .Field("piecePrefab", &ConfettiBurst::piecePrefab)
        .Field("count", &ConfettiBurst::count)
        .Field("seconds", &ConfettiBurst::seconds)
        .Field("gravity", &ConfettiBurst::gravity);
}

} // namespace drift
