/*
 * Turns a live race into a Replay, one engine frame at a time. BeforeUpdate fixes the frame's
 * delta in ticks and notes pause changes; Render then appends that delta with input changes,
 * trace, poses and the current result, so the two must run once a frame in that order. m_watched
 * marks the controller last recorded, and m_replay is filled only while its race is being
 * recorded. A finished race, a changed controller or Finish leads to End, which hands the
 * recording over.
 */
#include "game/replay/ReplayRecorder.h"

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "game/cars/Car.h"
#include "game/cars/CarBot.h"
#include "game/cars/InputPanel.h"
#include "game/cars/ScoresController.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"

namespace drift {

namespace {
// FNV-1a over the float's four bytes, lowest first. It hashes the exact bits, so the smallest
// drift in a position, or even 0 against -0, gives another trace.
std::uint64_t Mix(std::uint64_t h, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
    return h;
}

// Without a GDManager the race counts as running.
bool Paused(const GameController& gc) {
    const GDManager* gd = gc.gdManager.get();
    return gd && gd->isPaused();
}
} // namespace

// The caller supplies the frame, the finished flag and the trace, which the controller does not
// hold. Without a player car, place and hp are 0.
RaceOutcome ReplayRecorder::OutcomeOf(const GameController& gc, long raceFrame, bool finished, std::uint64_t trace) {
    RaceOutcome o;
    const Car* car = gc.playerCar();
    auto trick = [&](DrivingTricks t) {
        auto it = gc.tricksDone.find(t);
        return it == gc.tricksDone.end() ? 0 : it->second;
    };
    o.stars = gc.scoresController->GetCurrentLevelScoresStars();
    o.score = std::lround(gc.scoresController->GetPlayerCurrentScore());
    o.target = std::lround(gc.scoresController->GetTrackTargetScores());
    o.place = car ? car->Place() : 0;
    // Rounded first, then held at 0, so a wrecked car never shows negative hp.
    o.hp = car ? std::max(0, int(std::lround(car->currentHP()))) : 0;
    o.gems = gc.collectedGemsCount;
    o.closeCall = trick(DrivingTricks::CloseCall);
    o.nearMiss = trick(DrivingTricks::NearMiss);
    o.ball = trick(DrivingTricks::Ball);
    o.zombie = trick(DrivingTricks::Zombie);
    // Race time counts from the clock stored at the start point, not from program start: 83.456 s
    // into the race becomes 8346 hundredths.
    float seconds = engine::Time::time() - float(gc.startPoint().clock.gameTime);
    o.hundredths = std::lround(seconds * 100);
    o.finished = finished;
    o.endFrame = raceFrame;
    o.trace = trace;
    return o;
}

// A trace of 0 stands for "nothing hashed yet" and is replaced by the FNV offset basis. The result
// depends on every earlier step and on the order of carBotInstances, so it must be called once per
// race frame, after the cars have moved.
std::uint64_t ReplayRecorder::TraceStep(std::uint64_t trace, const GameController& gc) {
    if (trace == 0) trace = 14695981039346656037ull;
    if (const Car* car = gc.playerCar()) {
        engine::Vector3 p = car->transform()->position();
        trace = Mix(Mix(Mix(Mix(trace, p.x), p.y), p.z), car->currentT);
        for (const auto& b : gc.carBotInstances)
            if (const CarBot* bot = b.get()) {
                engine::Vector3 q = bot->transform()->position();
                trace = Mix(Mix(Mix(trace, q.x), q.y), q.z);
            }
    }
    return trace;
}

// Must be called as the race starts, because the press side is read from the panel's present
// input. A road hash that cannot be parsed is stored as 0.
Replay ReplayRecorder::HeaderOf(const GameController& gc, unsigned sessionSeed, std::uint64_t simulationId) {
    Replay r;
    r.simulationId = simulationId;
    r.sessionSeed = sessionSeed;
    const GeneratedTrackData& road = gc.currentTrackGenerationData();
    r.trackNum = road.trackNum;
    r.gameMode = static_cast<int>(road.gameMode);
    r.roadSeed = road.generationSeed;
    r.roadHash = ReplayCodec::ParseRoadHash(RoadHash(road)).value_or(0);
    r.carId = gc.playerCarMeta().id;
    r.dailyDay = gc.dailyDay();
    // In a daily challenge the car's colour and levels come from the day's settings, not from the
    // player's own progress. The types 0, 1 and 2 are engine, wheels and turbo, the same numbering
    // CheckFriendRun reads.
    if (const DailyChallenge* daily = gc.dailyChallenge()) {
        r.colorId = daily->settings.colorId;
        r.upgrades = {{0, daily->settings.engineLvl}, {1, daily->settings.wheelsLvl}, {2, daily->settings.turboLvl}};
    } else if (const UserDataController* progress = gc.userData()) {
        if (const CarColor* color = progress->GetLastSelectedCorColorForCar(r.carId)) r.colorId = color->id;
        for (const auto& u : progress->carUpgardeLvls)
            if (u.carId == r.carId) r.upgrades.push_back({static_cast<int>(u.upgradeType), u.lvl});
    }
    const RaceStartPoint& start = gc.startPoint();
    r.loadSeed = start.loadSeed;
    r.raceSeed = start.raceSeed;
    r.clock = start.clock;
    r.firstPressRight = engine::Mathf::Sign(InputPanel::XInput) > 0;
    return r;
}

void ReplayRecorder::BeforeUpdate() {
    double dt = engine::Time::unscaledDeltaAsDouble();
    double ticks = std::round(dt * ReplayCodec::TICKS_PER_SECOND);
    // The replay stores whole ticks, so a delta that does not survive the round trip would play
    // back slightly different. The frame is still recorded, with the rounded value.
    if (m_replay && ticks / ReplayCodec::TICKS_PER_SECOND != dt)
        engine::Log::Warning("Replay: a frame's delta is not a whole number of ticks; the replay may not match");
    m_frameTicks = std::uint32_t(std::clamp(ticks, 6.0, 6000.0));
    if (m_replay && m_watched && GameController::Instance() == m_watched) {
        bool paused = Paused(*m_watched);
        // Render has not counted this frame yet, hence the + 1: after 10 rendered race frames, a
        // pause noticed here belongs to frame 11.
        if (paused != m_paused) m_replay->events.push_back({m_frame + 1, Replay::EventKind::PauseToggle});
        m_paused = paused;
    }
}

void ReplayRecorder::Render() {
    GameController* gc = GameController::Instance();
    if (m_replay) {
        // The scene was replaced or left in mid-race. Control then falls through to the start
        // check below, since the new controller may already be racing.
        if (gc != m_watched) {
            End(false);
        } else {
            // Frames count from 1 and each adds exactly one delta, so m_frame equals the size of
            // deltaTicks. Frame 0 is the start itself and has no delta.
            ++m_frame;
            m_replay->deltaTicks.push_back(m_frameTicks);
            if (InputPanel::IsGettingInput != m_input) {
                m_input = InputPanel::IsGettingInput;
                Replay::EventKind kind = !m_input ? Replay::EventKind::Release
                                         : engine::Mathf::Sign(InputPanel::XInput) > 0 ? Replay::EventKind::PressRight
                                                                                        : Replay::EventKind::PressLeft;
                m_replay->events.push_back({m_frame, kind});
            }
            m_trace = TraceStep(m_trace, *gc);
            SamplePoses(*gc);
            bool finished = gc->currentState() == GameState::RaceFinished;
            // Kept every frame because End may run when the controller is already gone; it must be
            // set before the End call below.
            m_last = OutcomeOf(*gc, m_frame, finished, m_trace);
            if (finished) End(true);
            return;
        }
    }
    // A controller already recorded is not taken again, so a finished race does not start a second
    // recording while its scene stays up.
    if (!gc || gc == m_watched || gc->currentState() != GameState::Racing) return;
    m_watched = gc;
    m_replay = HeaderOf(*gc, m_sessionSeed, m_simulationId);
    m_frame = 0;
    // The start press is still held and is stored as firstPressRight, not as an event, so the
    // first input event of a recording is a release.
    m_input = true;
    m_paused = Paused(*gc);
    m_trace = TraceStep(0, *gc);
    m_last = OutcomeOf(*gc, 0, false, m_trace);
    // Needed before SamplePoses: with an interval of 0 every pose would be due at once and the
    // loop would run on to MAX_POSES.
    m_replay->poseIntervalMs = ReplayCodec::POSE_INTERVAL_MS;
    m_lastPoseTime = 0;
    SamplePoses(*gc);
}

// Pose k belongs to race time k * interval, whatever the frame rate, so the list needs no times of
// its own. A long frame can yield several poses and a short one none.
void ReplayRecorder::SamplePoses(const GameController& gc) {
    const Car* car = gc.playerCar();
    if (!car) return;
    const engine::Transform* t = car->transform();
    const GhostPath::Placement now{t->position(), t->rotation()};
    const double time = engine::Time::timeAsDouble() - m_replay->clock.gameTime;
    std::vector<Replay::Pose>& poses = m_replay->poses;
    const double interval = m_replay->poseIntervalMs / 1000.0;
    if (poses.empty()) m_lastPlacement = now, m_lastPoseTime = time;
    // The 1e-9 lets a pose through whose due time equals the frame's time but for rounding.
    for (double due = double(poses.size()) * interval; due <= time + 1e-9 && poses.size() < ReplayCodec::MAX_POSES;
         due = double(poses.size()) * interval) {
        // With a 100 ms interval, frames at 0.19 s and 0.21 s and two poses stored, the third is
        // due at 0.2 s and f is 0.5. If no time has passed, f is 1 and the present placement is
        // taken.
        const float f = time > m_lastPoseTime ? float((due - m_lastPoseTime) / (time - m_lastPoseTime)) : 1.f;
        const GhostPath::Placement at{engine::Vector3::Lerp(m_lastPlacement.position, now.position, f),
                                      engine::Quaternion::Slerp(m_lastPlacement.rotation, now.rotation, f)};
        poses.push_back(GhostPath::Sample(at, poses.empty() ? nullptr : &poses.back()));
    }
    m_lastPlacement = now;
    m_lastPoseTime = time;
}

// Does nothing when no race is being recorded, so Finish after a completed race is harmless.
void ReplayRecorder::End(bool finished) {
    if (!m_replay) return;
    // A race left keeps what its last frame showed.
    m_replay->outcome = m_last;
    m_replay->outcome.finished = finished;
    // Moved out and reset before the callback, so that a call back into the recorder finds no open
    // recording. The callback gets a reference to this local and must copy what it wants to keep.
    Replay done = std::move(*m_replay);
    m_replay.reset();
    if (onReplay) onReplay(done);
}

void ReplayRecorder::Finish() { End(false); }

} // namespace drift
