#include "game/app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "game/cars/Car.h"
#include "game/cars/CarBot.h"
#include "game/cars/HittableObstacle.h"
#include "game/race/BezierSpline.h"
#include "game/race/GameController.h"
#include "game/ui/ButtonLocator.h"

namespace drift {

using engine::Vector3;

namespace {
constexpr float HORIZON = 2.4f;    // seconds looked ahead
constexpr float STEP = 1.f / 30;   // simulation step
constexpr float SAMPLE_METRES = 1; // road sampling
constexpr float BOT_VOLUME_HALF_WIDTH = 3.5f, BOT_VOLUME_HALF_LENGTH = 6.5f;

// Half extents along and across the road of a box turned `yawDeg` from the road direction.
void Footprint(float halfWidth, float halfLength, float yawDeg, float& across, float& along) {
    // At 0 degrees a 0.9 by 2.0 car keeps its extents; at 30 degrees it takes about 1.78 across
    // and 2.18 along.
    float a = yawDeg * 3.14159265f / 180.f;
    float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    across = halfWidth * c + halfLength * s;
    along = halfLength * c + halfWidth * s;
}

float YawToRoad(const engine::Transform& t, Vector3 roadDir) {
    // Heights are dropped so that a slope does not count as a turn.
    Vector3 f = t.forward();
    return Vector3::SignedAngle(Vector3{roadDir.x, 0, roadDir.z}, Vector3{f.x, 0, f.z}, Vector3::up());
}
} // namespace

// The same seed and inputs repeat the same draws; the unsigned multiplication wraps and spreads
// neighbouring seeds apart.
Autopilot::Autopilot(float skill, unsigned seed)
    : m_skill(engine::Mathf::Clamp01(skill)), m_rng(seed * 2654435761u + 17u) {
    // From 0.12 s at full skill to 0.62 s at none; skill 0.5 gives 0.37 s.
    m_reaction = 0.12f + (1 - m_skill) * 0.5f;
}

float Autopilot::Jitter(float sigma) {
    // A normal distribution needs a positive sigma, and at full skill the sigma is 0.
    if (sigma <= 0) return 0;
    return std::normal_distribution<float>(0.f, sigma)(m_rng);
}

// Finds the nearest sample in the ground plane, then refines the distance along the segment there.
// A negative hint searches the whole road, otherwise only `window` samples either side. With fewer
// than two points it returns false and leaves the outputs alone.
bool Autopilot::RoadFrame::Project(Vector3 w, int hint, int window, float& s, float& lat, int& index) const {
    if (points.size() < 2) return false;
    int n = int(points.size());
    int lo = 0, hi = n - 1;
    if (hint >= 0) {
        lo = std::max(0, hint - window);
        hi = std::min(n - 1, hint + window);
    }
    int best = lo;
    float bestD = 1e30f;
    for (int i = lo; i <= hi; ++i) {
        Vector3 d = w - points[size_t(i)];
        float dd = d.x * d.x + d.z * d.z;
        if (dd < bestD) {
            bestD = dd;
            best = i;
        }
    }
    // The last point starts no segment, so it borrows the one before it.
    int a = std::min(best, n - 2);
    Vector3 tangent = points[size_t(a) + 1] - points[size_t(a)];
    tangent.y = 0;
    float len = tangent.magnitude();
    Vector3 rel = w - points[size_t(best)];
    // May be negative: 0.3 m short of a sample at 40 m gives 39.7. Coincident points have no
    // direction and add nothing.
    float along = len > 1e-6f ? Vector3::Dot(rel, tangent / len) : 0.f;
    s = dist[size_t(best)] + along;
    const Vector3& r = rights[size_t(best)];
    lat = rel.x * r.x + rel.z * r.z;
    index = best;
    return true;
}

void Autopilot::StartRace(GameController& gc) {
    m_race = &gc;
    m_things.clear();
    m_bots.clear();
    m_haveLast = false;
    m_road = {};
    BezierSpline* spline = gc.RoadSplineCenter.get();
    if (!spline) return;
    int samples = std::max(200, int(gc.TotalTrackLength() / SAMPLE_METRES));
    float acc = 0;
    for (int i = 0; i <= samples; ++i) {
        float t = float(i) / float(samples);
        Vector3 p = spline->GetPoint(t);
        if (i > 0) acc += Vector3::Distance(p, m_road.points.back());
        m_road.points.push_back(p);
        m_road.dist.push_back(acc);
        m_road.rights.push_back(engine::Quaternion::Euler(0, 90, 0) * spline->GetDirection(t));
    }
    // What lies on the road: obstacles that hurt, balls and zombies that score, gems.
    const float missChance = (1 - m_skill) * (1 - m_skill) * 0.5f;
    for (engine::Collider* col : engine::World::Get().FindObjectsOfType<engine::Collider>()) {
        engine::GameObject* go = col->gameObject();
        Thing thing;
        if (go->CompareTag("Obstacle") || go->CompareTag("Wall")) {
            auto* hittable = go->GetComponent<HittableObstacle>();
            thing.kind = hittable && hittable->HPCost <= 0 ? Kind::Trick : Kind::Danger;
        } else if (go->CompareTag("Ball") || go->CompareTag("Zombie")) {
            thing.kind = Kind::Trick;
        } else if (go->CompareTag("Coin")) {
            thing.kind = Kind::Gem;
        } else {
            continue;
        }
        const engine::Transform* t = go->transform();
        Vector3 centre = t->position();
        float half = 0.5f;
        Vector3 scale = t->lossyScale();
        if (auto* box = dynamic_cast<engine::BoxCollider*>(col)) {
            centre = t->TransformPoint(box->center);
            half = 0.5f * std::max(std::fabs(box->size.x * scale.x), std::fabs(box->size.z * scale.z));
        } else if (auto* sphere = dynamic_cast<engine::SphereCollider*>(col)) {
            half = sphere->radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
        }
        int index = 0;
        if (!m_road.Project(centre, -1, 0, thing.s, thing.lat, index)) continue;
        if (std::fabs(thing.lat) > 9) continue; // roadside, out of the car's way
        thing.object = go;
        thing.halfLength = thing.halfWidth = half;
        thing.noticed = std::uniform_real_distribution<float>(0, 1)(m_rng) >= missChance;
        thing.judgeError = Jitter((1 - m_skill) * 5);
        m_things.push_back(thing);
    }
    std::sort(m_things.begin(), m_things.end(), [](const Thing& a, const Thing& b) { return a.s < b.s; });
    m_reachedBy.clear();
    float farthest = -1e30f;
    for (const Thing& th : m_things) {
        farthest = std::max(farthest, th.s + th.judgeError);
        m_reachedBy.push_back(farthest);
    }
}

void Autopilot::Perceive(GameController& gc) {
    Car* car = gc.playerCar();
    if (!car) return;
    float frameDt = engine::Time::deltaTime();
    float s = 0, lat = 0;
    int index = m_index;
    if (!m_road.Project(car->transform()->position(), m_haveLast ? m_index : m_road.IndexOfT(car->currentT), 60, s,
                        lat, index))
        return;
    if (m_haveLast && frameDt > 0) m_speed = engine::Mathf::Lerp(m_speed, std::max(0.f, (s - m_lastS) / frameDt), 0.3f);
    m_lastS = m_s = s;
    m_lat = lat;
    m_index = index;
    m_haveLast = true;
    m_target = car->targetDistanceFromSpline;
    m_sideRate = car->distanceFromSplineChangeCoef;
    m_sideOffset = car->maxDistanceFromSpline;
    Vector3 roadDir = m_road.points[size_t(std::min<int>(index + 1, int(m_road.points.size()) - 1))] -
                      m_road.points[size_t(std::max(0, index - 1))];
    Footprint(0.9f, 2.0f, YawToRoad(*car->transform(), roadDir), m_halfWidth, m_halfLength);

    const float missChance = (1 - m_skill) * (1 - m_skill) * 0.5f;
    // Bots not seen this frame (dead, gone, off the road) are forgotten.
    const unsigned stamp = ++m_seenStamp;
    for (const auto& ref : gc.carBotInstances) {
        CarBot* bot = ref.get();
        if (!bot || bot->isDead) continue;
        auto it = m_bots.find(bot);
        bool known = it != m_bots.end();
        BotView view;
        if (known) view = it->second;
        else {
            view.noticed = std::uniform_real_distribution<float>(0, 1)(m_rng) >= missChance;
            view.judgeError = Jitter((1 - m_skill) * 5);
            view.seekTrick = std::uniform_real_distribution<float>(0, 1)(m_rng) < 0.6f * m_skill;
        }
        float bs = 0, bl = 0;
        int bi = view.index;
        if (!m_road.Project(bot->transform()->position(), known ? view.index : m_road.IndexOfT(bot->currentT), 60, bs, bl,
                            bi)) {
            if (it != m_bots.end()) m_bots.erase(it);
            continue;
        }
        if (known && frameDt > 0) view.speed = engine::Mathf::Lerp(view.speed, std::max(0.f, (bs - view.s) / frameDt), 0.3f);
        view.s = bs;
        view.lat = bl;
        view.index = bi;
        view.seenStamp = stamp;
        Footprint(0.9f, 2.0f, YawToRoad(*bot->transform(), roadDir), view.halfWidth, view.halfLength);
        m_bots[bot] = view;
    }
    std::erase_if(m_bots, [stamp](const auto& entry) { return entry.second.seenStamp != stamp; });
}

// What this frame's look-ahead can meet: the things within reach, as the player believes them.
void Autopilot::GatherAhead() {
    m_ahead.clear();
    m_aheadBots.clear();
    m_aheadMaxHalfLength = 0;
    const float nearEnd = m_s - 10, farEnd = m_s + (m_speed * HORIZON + 10);
    // The stretch of the list that a scan from the start, stopping at the first thing believed past
    // the far end, would read; before it every thing is believed behind the near end.
    auto from = std::partition_point(m_reachedBy.begin(), m_reachedBy.end(), [&](float r) { return r < nearEnd; });
    auto to = std::partition_point(from, m_reachedBy.end(), [&](float r) { return r <= farEnd; });
    for (size_t i = size_t(from - m_reachedBy.begin()), end = size_t(to - m_reachedBy.begin()); i < end; ++i) {
        const Thing& th = m_things[i];
        const float believed = th.s + th.judgeError;
        if (believed < nearEnd || !th.noticed || !th.object) continue;
        m_ahead.push_back({believed, th.lat, th.halfLength, th.halfWidth, th.kind});
        m_aheadMaxHalfLength = std::max(m_aheadMaxHalfLength, th.halfLength);
    }
    std::sort(m_ahead.begin(), m_ahead.end(), [](const Ahead& a, const Ahead& b) { return a.s < b.s; });
    // A bot that stays well clear along the road for the whole look-ahead can neither hit nor
    // brush the car in any future: its gap changes linearly, so its ends bound it (a metre of slack).
    const float firstTau = STEP, lastTau = HORIZON;
    for (const auto& [key, bot] : m_bots) {
        if (!bot.noticed) continue;
        const float gapAtStart = (bot.s + bot.judgeError + bot.speed * firstTau) - (m_s + m_speed * firstTau);
        const float gapAtEnd = (bot.s + bot.judgeError + bot.speed * lastTau) - (m_s + m_speed * lastTau);
        const float closest = (gapAtStart < 0) != (gapAtEnd < 0) ? 0 : std::min(std::fabs(gapAtStart), std::fabs(gapAtEnd));
        const float reach = m_halfLength + std::max(bot.halfLength, bot.seekTrick ? BOT_VOLUME_HALF_LENGTH : 0.f) + 1;
        if (closest < reach) m_aheadBots.push_back(bot);
    }
}

// One possible future: keep the side (pressDelay < 0), recording where each step began, or press
// after `pressDelay` seconds. Until the press a future is the kept one step for step, so it goes on
// from the kept future's record where the press comes.
Autopilot::PlanResult Autopilot::Simulate(float pressDelay) const {
    SimStep at{STEP, m_lat, m_target, 0, {}};
    const bool keep = pressDelay < 0;
    if (keep) {
        m_keptSteps.clear();
    } else {
        auto from = std::find_if(m_keptSteps.begin(), m_keptSteps.end(),
                                 [&](const SimStep& step) { return step.tau >= pressDelay; });
        // The kept future ended (a hit, or the horizon) before the press: so does this one.
        if (from == m_keptSteps.end()) return m_keptResult;
        at = *from;
    }
    PlanResult result = at.result;
    const float margin = 0.35f - (1 - m_skill) * 0.6f;
    float lat = at.lat;
    float target = at.target;
    size_t first = at.first;
    for (float tau = at.tau; tau <= HORIZON; tau += STEP) {
        if (keep) m_keptSteps.push_back({tau, lat, target, first, result});
        if (pressDelay >= 0 && tau >= pressDelay && tau - STEP < pressDelay)
            target = target != 0 ? -target : m_sideOffset;
        float diff = target - lat;
        float step = m_sideRate * STEP;
        lat = std::fabs(diff) <= step ? target : lat + step * engine::Mathf::Sign(diff);
        float s = m_s + m_speed * tau;
        // The car only moves on along the road: things it has passed stay passed. A metre of slack
        // keeps rounding out of the choice; the exact test follows.
        const float near = m_halfLength + m_aheadMaxHalfLength + 1;
        while (first < m_ahead.size() && m_ahead[first].s < s - near) ++first;
        for (size_t i = first; i < m_ahead.size() && m_ahead[i].s <= s + near; ++i) {
            const Ahead& th = m_ahead[i];
            float ds = std::fabs(s - th.s);
            float dl = std::fabs(lat - th.lat);
            if (ds < m_halfLength + th.halfLength && dl < m_halfWidth + th.halfWidth + (th.kind == Kind::Danger ? margin : -0.3f)) {
                if (th.kind == Kind::Danger) result.hitTime = std::min(result.hitTime, tau);
                else if (th.kind == Kind::Trick) result.tricks += 1 * STEP;
                else result.gems += STEP;
            }
        }
        for (const BotView& bot : m_aheadBots) {
            float bs = bot.s + bot.judgeError + bot.speed * tau;
            float ds = std::fabs(s - bs);
            float dl = std::fabs(lat - bot.lat);
            if (ds < m_halfLength + bot.halfLength && dl < m_halfWidth + bot.halfWidth + margin)
                result.hitTime = std::min(result.hitTime, tau);
            else if (bot.seekTrick && ds < m_halfLength + BOT_VOLUME_HALF_LENGTH &&
                     dl < m_halfWidth + BOT_VOLUME_HALF_WIDTH - 0.3f)
                result.tricks += STEP;
        }
        if (!result.Safe()) break;
    }
    if (keep) m_keptResult = result;
    return result;
}

bool Autopilot::ChooseToPress() {
    const float reaction = m_reaction;
    GatherAhead();
    PlanResult keep = Simulate(-1);
    PlanResult now = Simulate(reaction);
    bool anyLaterSafe = false, laterTrick = false;
    float bestLaterHit = 0;
    for (float k : {0.15f, 0.3f, 0.45f, 0.6f}) {
        PlanResult later = Simulate(reaction + k);
        if (later.Safe()) {
            anyLaterSafe = true;
            if (later.tricks > 0 && later.tricks > now.tricks) laterTrick = true;
        }
        bestLaterHit = std::max(bestLaterHit, later.hitTime);
    }
    if (keep.Safe()) {
        // Nothing in the way: swap only for something worth it that is reachable safely.
        if (now.Safe() && now.tricks > keep.tricks + 0.05f && !laterTrick) return true;
        if (now.Safe() && keep.tricks == 0 && now.tricks == 0 && now.gems > keep.gems + 0.2f) return true;
        return false;
    }
    if (anyLaterSafe && laterTrick) return false; // hold the side a moment longer to brush past
    if (now.Safe()) return true;
    if (anyLaterSafe) return false;
    return now.hitTime > std::max(keep.hitTime, bestLaterHit);
}

bool Autopilot::Decide(long frame, engine::Vector2& position) {
    GameController* gc = GameController::Instance();
    position = {float(engine::Input::screenWidth()) * m_pressX, float(engine::Input::screenHeight()) * 0.3f};
    if (frame < m_releaseFrame) {
        // A tap on a button stays there; once that part ends, the rest of the hold moves to the
        // steering area.
        if (frame < m_holdAtUntil) position = m_holdAt;
        return true;
    }
    // The finger lifts for a frame between two presses, or the screen would see one long drag.
    if (frame == m_releaseFrame) return false;
    // The screens around the race: dialogs, the result screen, the garage's upgrades.
    if (auto tap = m_menus.NextTap(frame, gc)) {
        m_holdAt = position = tap->position;
        // With holdFrames 4 at frame 100, the finger is down for frames 100 to 103 and up at 104.
        m_holdAtUntil = m_releaseFrame = frame + tap->holdFrames;
        return true;
    }
    if (!gc || !gc->RideInitComplete || gc->currentState() == GameState::RaceFinished ||
        m_menus.waitingForVideo()) {
        // Forgets any pending press and makes the next start draw a new delay.
        m_readyFrame = -1;
        m_pressAtFrame = -1;
        return false;
    }
    if (gc != m_race) StartRace(*gc);
    if (m_readyFrame < 0) {
        m_readyFrame = frame;
        // 40 to 80 frames, so that starts vary.
        m_startDelayFrames = 40 + long(std::uniform_int_distribution<int>(0, 40)(m_rng));
    }
    auto press = [&] {
        // Down for this frame and the next two.
        m_releaseFrame = frame + 3;
        m_lastPressFrame = frame;
        m_pressAtFrame = -1;
        return true;
    };
    if (gc->currentState() == GameState::Prestart) {
        if (frame - m_readyFrame < m_startDelayFrames) return false;
        // The first press picks the side under the finger: away from the first bot.
        Perceive(*gc);
        // With no bot ahead, the positive side is taken.
        float side = 1;
        float nearest = 1e9f;
        for (const auto& [key, bot] : m_bots)
            if (bot.s > m_s && bot.s - m_s < nearest) {
                nearest = bot.s - m_s;
                side = bot.lat >= 0 ? -1.f : 1.f;
            }
        m_pressX = side > 0 ? 0.7f : 0.3f;
        position.x = float(engine::Input::screenWidth()) * m_pressX;
        // The ride button takes the press; the finger, still down, slides to the chosen side as the
        // steering panel takes over.
        if (auto ride = ButtonLocator::ScreenCenterOf("HoldToRideButton")) {
            m_holdAt = position = *ride;
            // Only this frame is on the button; the next two use m_pressX.
            m_holdAtUntil = frame + 1;
        }
        return press();
    }
    m_pressX = 0.5f;
    Perceive(*gc);
    // A decided press is carried out without being weighed again. A reaction of 0.37 s sets it 22
    // frames ahead.
    if (m_pressAtFrame >= 0) {
        if (frame >= m_pressAtFrame) return press();
        return false;
    }
    // A press at frame 100 lifts at 103, and the next choice comes at 105 at the earliest, once
    // the swap has begun to show.
    if (frame - m_lastPressFrame < 5) return false;
    if (ChooseToPress()) {
        // The decision already allowed for the reaction time; the finger comes down after it.
        m_pressAtFrame = frame + std::max(1L, long(m_reaction * 60.f + 0.5f));
    }
    return false;
}

} // namespace drift
