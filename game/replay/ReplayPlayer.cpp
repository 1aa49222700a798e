/*
 * Runs a recorded race again inside the live game and compares how it ends with the recorded
 * result. BeforeUpdate puts the recorded progress, seeds and clock in place, then Render waits for
 * the garage, starts the ride, counts race frames and finally builds the verdict. During the race
 * NextDelta and Held serve frame m_frame + 1, and Render advances m_frame once that frame has run,
 * so both have to be asked before Render in a frame. The phase moves forward from Setup to Done,
 * and a failure jumps straight to Done.
 */
#include "game/replay/ReplayPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"
#include "game/replay/ReplayRecorder.h"
#include "game/ui/MainBottomPanel.h"

namespace drift {

namespace {
// 6105 becomes 61.05; the two-digit padding keeps 5 hundredths from reading as 0.5.
std::string Hundredths(long h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld.%02ld", h / 100, h % 100);
    return buf;
}
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
} // namespace

// The recorded and replayed values go in unquoted, so they must already be valid JSON; Finish
// quotes the hashes and leaves numbers and booleans bare.
std::string ReplayVerdict::Line() const {
    switch (kind) {
    case Kind::Match: return "{\"replay\":\"match\"}";
    case Kind::Mismatch:
        return "{\"replay\":\"mismatch\",\"field\":\"" + field + "\",\"recorded\":" + recorded + ",\"replayed\":" + replayed + "}";
    case Kind::Error: {
        std::string escaped;
        for (char c : error) {
            if (c == '"' || c == '\\') escaped += '\\';
            escaped += c;
        }
        return "{\"replay\":\"error\",\"message\":\"" + escaped + "\"}";
    }
    case Kind::Pending: break;
    }
    return "{\"replay\":\"pending\"}";
}

// A file that can't be decoded, or one from another simulation, leaves the player in Done with an
// Error verdict. From there Held reports no finger, NextDelta passes the measured time through,
// and BeforeUpdate and Render do nothing.
ReplayPlayer::ReplayPlayer(const std::string& bytes, const std::string& designDocument) {
    std::string error;
    m_replay = ReplayCodec::Decode(bytes, error);
    if (!m_replay) {
        Fail(error);
        return;
    }
    if (m_replay->simulationId != ReplayCodec::SimulationId(designDocument)) {
        Fail("the replay was recorded by another build of the game (simulation " +
                    ReplayCodec::RoadHashText(m_replay->simulationId) + ", this build " +
                    ReplayCodec::RoadHashText(ReplayCodec::SimulationId(designDocument)) + ")");
        return;
    }
    // What the steering panel read in each race frame: held from the start press on.
    const long frames = long(m_replay->deltaTicks.size());
    // Frames 0 to F need F + 1 entries, and one more is there because Held looks a frame ahead:
    // with 3 deltas the indices run 0 to 4, and Held in frame 3 reads entry 4.
    m_readings.assign(std::size_t(frames) + 2, false);
    m_pressRight.assign(std::size_t(frames) + 2, m_replay->firstPressRight);
    bool reading = true, right = m_replay->firstPressRight;
    std::size_t e = 0;
    // Spreads the sparse events into one state per frame. The cursor e moves forward only, so
    // events must be in frame order; when several fall on one frame, the last press or release
    // decides its reading.
    for (long k = 0; k <= frames + 1; ++k) {
        for (; e < m_replay->events.size() && m_replay->events[e].frame <= k; ++e) {
            const Replay::Event& ev = m_replay->events[e];
            if (ev.kind == Replay::EventKind::PauseToggle) {
                m_pauseToggles.push_back(ev.frame);
            } else {
                reading = ev.kind != Replay::EventKind::Release;
                // A release keeps the last side, so the position Held gives doesn't jump while the
                // finger is up.
                if (reading) right = ev.kind == Replay::EventKind::PressRight;
            }
        }
        m_readings[std::size_t(k)] = reading;
        m_pressRight[std::size_t(k)] = right;
    }
}

// The phase is Done before the callback runs, so code called from it sees a player that has ended.
// The null controller tells the listener there is no race to look at, and a failure after Done
// doesn't notify again.
void ReplayPlayer::Fail(std::string why) {
    m_verdict.kind = ReplayVerdict::Kind::Error;
    m_verdict.error = std::move(why);
    const bool wasPlaying = m_phase != Phase::Done;
    m_phase = Phase::Done;
    if (wasPlaying && onRaceEnded) onRaceEnded(nullptr, m_verdict);
}

bool ReplayPlayer::Reading(long raceFrame) const {
    if (raceFrame < 0 || raceFrame >= long(m_readings.size())) return false;
    return m_readings[std::size_t(raceFrame)];
}

// Frame k takes entry k - 1: right after the start press m_frame is 0, so the first call uses
// entry 0, and 1000 ticks give 1/60 s. Outside the race, or past the end of the list, the measured
// time is kept.
double ReplayPlayer::NextDelta(double measured) {
    if (m_phase != Phase::Racing) return measured;
    const long k = m_frame + 1;
    if (k > long(m_replay->deltaTicks.size())) return measured;
    // A pause toggle takes effect from its frame on, as the recording's clock saw it.
    while (m_nextToggle < m_pauseToggles.size() && m_pauseToggles[m_nextToggle] <= k) {
        ++m_nextToggle;
        if (auto* gd = engine::World::Get().FindObjectOfType<GDManager>()) gd->SetPause(!gd->isPaused());
    }
    return double(m_replay->deltaTicks[std::size_t(k - 1)]) / ReplayCodec::TICKS_PER_SECOND;
}

// The steering panel reads a press in the frame the finger lands and a release one frame after it
// lifts (the ended touch still counts), so the finger is down in frame k when the panel read a press
// in frames k and k + 1.
bool ReplayPlayer::Held(engine::Vector2& position) {
    long k;
    if (m_phase == Phase::Pressing) k = 0;
    else if (m_phase == Phase::Racing) k = m_frame + 1;
    else return false;
    // With a release read in frame 5, entries 0 to 4 are true: the finger is down through frame 3
    // and lifts in frame 4, where the ended touch still reads as a press.
    bool held = Reading(k) && Reading(k + 1);
    // If the recording has a release in frame 1, the rule above would leave the finger up in frame
    // 0 and there would be no start press.
    if (k == 0) held = true; // the start press itself
    const float w = float(engine::Input::screenWidth()), h = float(engine::Input::screenHeight());
    bool right = k < long(m_pressRight.size()) ? m_pressRight[std::size_t(k)] : true;
    // Centre for a right press, a pixel left of it for a left one: the panel reads the side from the
    // sign, and a finger that jumped across the screen would land outside the panel by its own delta.
    position = {std::floor(w * 0.5f) - (right ? 0.f : 1.f), h * 0.3f};
    return held;
}

// Until the manager and its progress exist and the saved data is applied, this returns with the
// phase still Setup, so BeforeUpdate tries again in the next frame.
void ReplayPlayer::ApplyProgress() {
    GDManager* gd = engine::World::Get().FindObjectOfType<GDManager>();
    UserDataController* progress = gd ? gd->userDataController() : nullptr;
    if (!progress || !progress->savedDataApplied()) return;
    const Replay& r = *m_replay;
    // The garage's questions were answered before the recorded race; here they would stand in the way.
    progress->policyAccepted = true;
    progress->rateUsWasRated = true;
    if (const DB* db = progress->dbManager.get())
        if (const CommonSettings* settings = db->GetCommonSettings())
            if (!progress->IsCarUnlocked(settings->carIdToGetForAdToNovice))
                progress->unlockedCars.push_back(settings->carIdToGetForAdToNovice);
    progress->setCurrentTrack(r.trackNum);
    if (!progress->IsCarUnlocked(r.carId)) progress->unlockedCars.push_back(r.carId);
    progress->LastSelectedCarId = r.carId;
    // Taken after the unlocks above, so that the count includes the cars they added.
    progress->lastAvailableCarsCountShowed = progress->GetAvailableCarsCount();
    progress->AddUnlockedCarColor(r.carId, r.colorId);
    progress->SetLastSelectedCarColor(r.carId, r.colorId);
    // The car's present levels go first, so it races with exactly the recorded upgrades in their
    // recorded order; other cars keep theirs.
    std::erase_if(progress->carUpgardeLvls, [&](const CarUpgradeLvlHolder& u) { return u.carId == r.carId; });
    for (const auto& u : r.upgrades)
        progress->carUpgardeLvls.push_back({r.carId, static_cast<UpgradeType>(u.type), u.level});
    GameController::daily.reset();
    // The stored day is one more than the real one, leaving 0 free for a campaign race: 1 means
    // day 0. The reset above keeps an earlier daily challenge from leaking into a campaign replay.
    if (r.dailyDay > 0) {
        const JSONDataHolder* data = progress->dbManager ? progress->dbManager->dataHolder() : nullptr;
        GameController::daily = DailyChallenge{r.dailyDay - 1, data ? data->dailyChallenge : DailyChallengeSettings{}};
    }
    // The pins and the phase are set before the restart below, so the scene it builds finds them
    // in place.
    GameController::pinnedRoadSeed = r.roadSeed;
    GameController::pinnedStart = RaceStartPoint{r.loadSeed, r.raceSeed, r.clock};
    m_progressSet = true;
    m_phase = Phase::Garage;
    // A game already in its race scene builds it again for this replay.
    if (GameController::Instance()) States::TryRestart<MainState>();
}

// The wait counter runs on through all three phases before the race without being reset, so one
// limit covers the whole start.
void ReplayPlayer::BeforeUpdate() {
    if (m_phase == Phase::Setup) ApplyProgress();
    if ((m_phase == Phase::Setup || m_phase == Phase::Garage || m_phase == Phase::Pressing) &&
        ++m_waited > MAX_FRAMES_TO_START)
        Fail("the replay's race never started");
}

void ReplayPlayer::Render() {
    GameController* gc = GameController::Instance();
    switch (m_phase) {
    case Phase::Setup:
    case Phase::Done: return;
    case Phase::Garage: {
        if (!gc || !gc->RideInitComplete || gc->currentState() != GameState::Prestart) {
            m_readyFrames = 0;
            return;
        }
        if (gc->currentTrackGenerationData().generationSeed != m_replay->roadSeed) return; // the previous scene
        // The ride is taken once the garage has settled: the bots it places ahead are all there (the
        // steering panel made at the ride press then updates after every one of them, as it did when
        // the race was recorded).
        auto* panel = engine::World::Get().FindObjectOfType<MainBottomPanel>();
        // A change in the number of bots starts the count again, so the ride is taken only after
        // SETTLE_FRAMES ready frames with the same number.
        if (gc->carBotInstances.size() != m_botsSeen) m_readyFrames = 0;
        m_botsSeen = gc->carBotInstances.size();
        if (!panel || ++m_readyFrames < SETTLE_FRAMES) return;
        panel->OnHoldToRideButtonClick();
        // Kept so that the later phases can tell, by comparing pointers, that the scene was
        // replaced under them.
        m_watched = gc;
        m_phase = Phase::Pressing;
        return;
    }
    case Phase::Pressing:
        if (!gc || gc != m_watched) return Fail("the replay's race scene went away before the start");
        if (gc->currentState() != GameState::Racing) return;
        // The first Render that sees Racing is race frame 0. The trace starts from 0 with this
        // frame's step, and each later frame folds into the previous value.
        m_frame = 0;
        m_trace = ReplayRecorder::TraceStep(0, *gc);
        m_phase = Phase::Racing;
        // On a different road the run can't match, so it ends at once instead of playing through.
        if (ReplayCodec::ParseRoadHash(RoadHash(gc->currentTrackGenerationData())).value_or(0) != m_replay->roadHash)
            Finish(*gc, false);
        return;
    case Phase::Racing: {
        if (!gc || gc != m_watched) return Fail("the replay's race scene went away during the race");
        ++m_frame;
        m_trace = ReplayRecorder::TraceStep(m_trace, *gc);
        bool finished = gc->currentState() == GameState::RaceFinished;
        const RaceOutcome& recorded = m_replay->outcome;
        // The race ends when the game says so, when the deltas run out, or, if the recorded player
        // left, at the frame they left. A race left at frame 300 stops at 300 with finished still
        // false.
        if (finished || m_frame >= long(m_replay->deltaTicks.size()) || (!recorded.finished && m_frame >= recorded.endFrame))
            Finish(*gc, finished);
        return;
    }
    }
}

// The replayed outcome is stored in the verdict on a mismatch too, so a caller can look beyond the
// one field reported.
void ReplayPlayer::Finish(const GameController& gc, bool finished) {
    const RaceOutcome& a = m_replay->outcome;
    RaceOutcome b = ReplayRecorder::OutcomeOf(gc, m_frame, finished, m_trace);
    m_verdict.outcome = b;
    struct Field {
        const char* name;
        std::string recorded, replayed;
    };
    auto num = [](long v) { return std::to_string(v); };
    const std::string road = ReplayCodec::RoadHashText(m_replay->roadHash);
    const std::string roadNow = RoadHash(gc.currentTrackGenerationData());
    // The order is the order of reporting, since just the first difference is kept. The road leads
    // because a different road would explain the differences after it; the trace comes last and
    // catches a path that differed although the totals agree.
    const Field fields[] = {
        {"road", Quoted(road), Quoted(roadNow)},
        {"stars", num(a.stars), num(b.stars)},
        {"score", num(a.score), num(b.score)},
        {"target", num(a.target), num(b.target)},
        {"place", num(a.place), num(b.place)},
        {"hp", num(a.hp), num(b.hp)},
        {"gems", num(a.gems), num(b.gems)},
        {"tricks.CloseCall", num(a.closeCall), num(b.closeCall)},
        {"tricks.NearMiss", num(a.nearMiss), num(b.nearMiss)},
        {"tricks.Ball", num(a.ball), num(b.ball)},
        {"tricks.Zombie", num(a.zombie), num(b.zombie)},
        {"seconds", Hundredths(a.hundredths), Hundredths(b.hundredths)},
        {"finished", a.finished ? "true" : "false", b.finished ? "true" : "false"},
        {"frames", num(a.endFrame), num(b.endFrame)},
        {"trace", Quoted(ReplayCodec::RoadHashText(a.trace)), Quoted(ReplayCodec::RoadHashText(b.trace))},
    };
    m_verdict.kind = ReplayVerdict::Kind::Match;
    for (const Field& f : fields)
        if (f.recorded != f.replayed) {
            m_verdict.kind = ReplayVerdict::Kind::Mismatch;
            m_verdict.field = f.name;
            m_verdict.recorded = f.recorded;
            m_verdict.replayed = f.replayed;
            break;
        }
    m_phase = Phase::Done;
    if (onRaceEnded) onRaceEnded(&gc, m_verdict);
}

} // namespace drift
