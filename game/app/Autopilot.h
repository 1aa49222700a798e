#pragma once
#include <map>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/app/AutopilotMenus.h"

namespace drift {

class BezierSpline;
class GameController;

// Plays the game like a person through the scripted-input path: it only presses the screen. It
// looks at what a player sees ahead along the road (bots and their sides, obstacles, balls, zombies,
// gems), presses to start, swaps sides when its side is about to be blocked and the other side is
// clear in time, and now and then holds a side a little longer to brush past a bot for a trick.
// `skill` 0..1 sets the reaction delay and how well distances and widths are judged.
class Autopilot {
public:
    Autopilot(float skill, unsigned seed);

    // The scripted-input policy: true to hold the pointer at `position` (pixels from the bottom-left).
    bool Decide(long frame, engine::Vector2& position);

    float skill() const { return m_skill; }

private:
    // The road as the autopilot reads it: points a metre or so apart with their distance and the
    // road's right-hand direction, to turn world positions into (distance along, offset across).
    struct RoadFrame {
        std::vector<engine::Vector3> points, rights;
        std::vector<float> dist;
        bool Project(engine::Vector3 world, int hint, int window, float& s, float& lat, int& index) const;
        int IndexOfT(float t) const { return int(t * float(points.size() - 1) + 0.5f); }
    };
    enum class Kind { Danger, Trick, Gem };
    struct Thing {
        engine::Ref<engine::GameObject> object;
        Kind kind = Kind::Danger;
        float s = 0, lat = 0, halfLength = 0, halfWidth = 0;
        bool noticed = true;
        float judgeError = 0; // metres the player misjudges its distance by
    };
    // A thing as one look-ahead reads it: where the player believes it is along the road.
    struct Ahead {
        float s = 0, lat = 0, halfLength = 0, halfWidth = 0;
        Kind kind = Kind::Danger;
    };
    struct BotView {
        int index = -1;
        float s = 0, lat = 0, speed = 0, halfLength = 2, halfWidth = 0.9f;
        float judgeError = 0;
        bool noticed = true;
        bool seekTrick = false;
        unsigned seenStamp = 0;
    };
    struct PlanResult {
        float hitTime = 1e9f; // seconds until the first damaging contact, or "never"
        float tricks = 0;
        float gems = 0;
        bool Safe() const { return hitTime > 1e8f; }
    };

    void StartRace(GameController& gc);
    void Perceive(GameController& gc);
    // Where one step of a simulated future began.
    struct SimStep {
        float tau, lat, target;
        size_t first;
        PlanResult result;
    };
    void GatherAhead();
    PlanResult Simulate(float pressDelay) const; // the kept future (pressDelay < 0) first

    bool ChooseToPress();
    float Jitter(float sigma);

    float m_skill;
    std::mt19937 m_rng;
    float m_reaction = 0.2f;

    const GameController* m_race = nullptr;
    RoadFrame m_road;
    std::vector<Thing> m_things; // sorted by s
    // Per thing, the farthest believed distance (s + judgeError) up to it: the believed distances are
    // not sorted, and this bounds the stretch of m_things a look-ahead has to read.
    std::vector<float> m_reachedBy;
    std::map<const void*, BotView> m_bots;
    unsigned m_seenStamp = 0;
    // This frame's look-ahead input: the things in reach sorted by believed distance, the noticed bots.
    std::vector<Ahead> m_ahead;
    float m_aheadMaxHalfLength = 0;
    std::vector<BotView> m_aheadBots;
    mutable std::vector<SimStep> m_keptSteps;
    mutable PlanResult m_keptResult;
    engine::Ref<engine::GameObject> m_car;

    // What it knows of its own car this frame.
    float m_s = 0, m_lat = 0, m_speed = 0, m_target = 0, m_sideRate = 8, m_sideOffset = 5;
    float m_halfLength = 2, m_halfWidth = 2.1f;
    int m_index = 0;
    float m_lastS = 0;
    bool m_haveLast = false;

    long m_readyFrame = -1;
    long m_startDelayFrames = 45;
    long m_pressAtFrame = -1;   // a decided press waits out the reaction time
    long m_releaseFrame = -1;   // holding until then
    long m_lastPressFrame = -100;
    float m_pressX = 0.5f;
    // Where the finger is held until m_holdAtUntil (a button), instead of the steering area.
    engine::Vector2 m_holdAt;
    long m_holdAtUntil = -1;
    AutopilotMenus m_menus;
};

} // namespace drift
