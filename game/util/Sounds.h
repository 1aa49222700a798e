#pragma once

// The game's sounds by resource path (written by tools/content/gen_sounds.py) and the voice
// priorities that decide who keeps playing when every voice is taken.
namespace drift::Sounds {

inline constexpr const char* ENGINE_LOOP = "ResAB/Sounds/EngineLoop";
inline constexpr const char* TYRE_SQUEAL = "ResAB/Sounds/TyreSqueal";
inline constexpr const char* SWISH = "ResAB/Sounds/Swish";
inline constexpr const char* GEM = "ResAB/Sounds/Gem";
inline constexpr const char* HIT = "ResAB/Sounds/Hit";
inline constexpr const char* WALL_CRASH = "ResAB/Sounds/WallCrash";
inline constexpr const char* CLOSE_CALL = "ResAB/Sounds/CloseCall";
inline constexpr const char* NEAR_MISS = "ResAB/Sounds/NearMiss";
inline constexpr const char* BALL_HIT = "ResAB/Sounds/BallHit";
inline constexpr const char* ZOMBIE_HIT = "ResAB/Sounds/ZombieHit";
inline constexpr const char* FINISH = "ResAB/Sounds/Finish";
inline constexpr const char* STAR_POP = "ResAB/Sounds/StarPop";
inline constexpr const char* GEM_TICK = "ResAB/Sounds/GemTick";
inline constexpr const char* CLICK = "ResAB/Sounds/Click";
inline constexpr const char* MUSIC_GARAGE = "ResAB/Sounds/MusicGarage";
inline constexpr const char* MUSIC_RACE = "ResAB/Sounds/MusicRace";

// Every sound above: loaded before a race, so no pickup waits for the disk mid-race.
inline constexpr const char* ALL[] = {ENGINE_LOOP, TYRE_SQUEAL, SWISH,        GEM,        HIT,    WALL_CRASH,
                                      CLOSE_CALL,  NEAR_MISS,   BALL_HIT,     ZOMBIE_HIT, FINISH, STAR_POP,
                                      GEM_TICK,    CLICK,       MUSIC_GARAGE, MUSIC_RACE};
// The loops (they must join end to start without a click).
inline constexpr const char* LOOPS[] = {ENGINE_LOOP, TYRE_SQUEAL, MUSIC_GARAGE, MUSIC_RACE};

inline constexpr int PRIORITY_UI = 90;
inline constexpr int PRIORITY_PLAYER_ENGINE = 80;
inline constexpr int PRIORITY_PLAYER_TYRES = 70;
inline constexpr int PRIORITY_EFFECT = 50;
inline constexpr int PRIORITY_BOT = 20;

} // namespace drift::Sounds
