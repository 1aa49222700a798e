/*
 * Keeps a pool of streak images and moves them down the screen frame by frame. Update turns the
 * player car's speed into a strength from 0 to 1, fills the pool the first time that strength is
 * above 0, then moves, recycles and fades the streaks by it. Respawn draws place and brightness
 * from Next01, whose seed lives in the component.
 */
#include "game/ui/SpeedStreaks.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectCopy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/cars/Car.h"
#include "game/design_data/GDManager.h"
#include "game/framework/DependencyInjector.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(SpeedStreaks, DI::Injectable, gdManager)

void SpeedStreaks::OnEnable() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
}

bool SpeedStreaks::LowQuality() const {
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    return progress && progress->userSettings.IsLowQuality;
}

float SpeedStreaks::Intensity(float speed, float maxSpeed, float fromPart, float fullPart) {
    if (maxSpeed <= 0) return 0;
    return engine::Mathf::InverseLerp(fromPart, fullPart, speed / maxSpeed);
}

// The upper 24 bits of the seed fit a float exactly, so the result can be 0 but stays below 1.
float SpeedStreaks::Next01() {
    m_seed = m_seed * 1664525u + 1013904223u;
    return float(m_seed >> 8) / float(1u << 24);
}

void SpeedStreaks::Respawn(Streak& s, engine::RectTransform* area, bool anywhere) {
    auto* rt = s.image->gameObject()->GetComponent<engine::RectTransform>();
    engine::Vector2 size = area->size();
    // Keeps x within 9% of either side: in an area 1000 wide, an edge of 0.045 gives -455 or 455,
    // counted from the centre.
    float edge = Next01() * 0.09f;
    float x = (Next01() < 0.5f ? edge : 1 - edge) * size.x - 0.5f * size.x;
    float y = anywhere ? (Next01() - 0.5f) * size.y : 0.5f * size.y + rt->size().y;
    rt->SetAnchoredPosition({x, y});
    s.baseAlpha = 0.25f + 0.35f * Next01();
}

void SpeedStreaks::Update() {
    engine::Image* prefab = streakPrefab.get();
    auto* area = gameObject()->GetComponent<engine::RectTransform>();
    if (!prefab || !area) return;
    GameController* gc = GameController::Instance();
    Car* car = gc ? gc->playerCar() : nullptr;
    float k = 0;
    if (car && gc->currentState() == GameState::Racing && !LowQuality())
        k = Intensity(car->currentSpeed(), car->MaxSpeed, fromSpeedPart, fullSpeedPart);
    // Nothing is copied until a race first needs streaks; afterwards the pool is kept and only
    // hidden.
    if (k <= 0 && m_streaks.empty()) return;
    while (int(m_streaks.size()) < count) {
        engine::GameObject* copy = engine::Instantiate(*prefab->gameObject(), prefab->transform()->parent());
        if (!copy) return;
        copy->SetActive(true);
        Streak s{copy->GetComponent<engine::Image>()};
        if (!s.image) return;
        Respawn(s, area, true);
        m_streaks.push_back(s);
    }
    const float dt = engine::Time::deltaTime();
    for (Streak& s : m_streaks) {
        engine::Image* image = s.image.get();
        if (!image) continue;
        bool show = k > 0;
        if (image->gameObject()->activeSelf() != show) image->gameObject()->SetActive(show);
        if (!show) continue;
        auto* rt = image->gameObject()->GetComponent<engine::RectTransform>();
        engine::Vector2 p = rt->anchoredPosition();
        // Brighter streaks fall faster: a base alpha of 0.25 moves at 0.85 of rushSpeed, 0.6 at
        // 1.06.
        p.y -= rushSpeed * dt * (0.7f + 0.6f * s.baseAlpha);
        rt->SetAnchoredPosition(p);
        if (p.y < -0.5f * area->size().y - rt->size().y) Respawn(s, area, false);
        image->color.a = s.baseAlpha * k;
    }
}

void SpeedStreaks::Register() {
    engine::ComponentRegistry::Get()
        .Add<SpeedStreaks>("SpeedStreaks")
        .Field("streakPrefab", &SpeedStreaks::streakPrefab)
        .Field("count", &SpeedStreaks::count)
        .Field("fromSpeedPart", &SpeedStreaks::fromSpeedPart)
        .Field("fullSpeedPart", &SpeedStreaks::fullSpeedPart)
        .Field("rushSpeed", &SpeedStreaks::rushSpeed);
}

} // namespace drift
