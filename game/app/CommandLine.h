#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/services/GameConfig.h"

namespace drift {

// What the player or a test asked for on the command line.
struct LaunchOptions {
    bool headless = false;
    long frames = -1;
    std::optional<unsigned> seed;
    std::string dataDir;
    std::string scene = "Start";
    std::string assetsDir;
    int windowWidth = 540;
    int windowHeight = 960;
    engine::LogLevel logLevel = engine::LogLevel::Info;
    std::string ads = "ready";           // ready | none | fail
    bool signedIn = false;               // the desktop stand-in for the platform sign-in
    std::optional<std::string> consentHost;
    std::optional<std::string> servicesUrl;
    std::string screenshot; // PNG written after the last frame
    std::string uiDump;     // the layout report (JSON) written after the last frame
    std::string safeArea;   // simulated notch insets in pixels: "TOP[,BOTTOM[,LEFT,RIGHT]]"
    struct Tap {
        long frame;
        float x, y; // pixels from the top-left, as a person reads the screen
    };
    std::vector<Tap> taps;  // scripted presses, for screenshots and tests
    std::vector<long> backPresses; // frames the back key is pressed on
    std::string open;       // "shop", "settings" or "tuning": shown once the garage is up
    bool autoplay = false;  // the autopilot plays
    float autoplaySkill = 0.8f;
    int races = 0;          // quit after this many finished races (0: play on)
    bool dev = false;       // developer tools on screen
    std::string statsFile;  // per-frame costs as CSV
    bool frameCap = true;   // false: frames back to back, for measuring
    std::vector<std::string> replayFiles; // replays to play (in a window) or re-simulate (headless), in turn
    std::string recordDir;  // one replay file per race started is written here
    std::optional<int> dailyDay; // --daily: that UTC day's challenge instead of the campaign
    std::optional<int> today;    // --today: the date taken for today (tests and designers)
};

struct ParseResult {
    enum class Action { Run, Help, Error };
    Action action = Action::Run;
    std::string message; // what was wrong, for Error
};

class CommandLine {
public:
    static ParseResult Parse(const std::vector<std::string>& args, LaunchOptions& out);
    static std::string Usage();
    // The configuration the run plays with: the file's values with the command line's laid over them.
    static GameConfig Configure(GameConfig fileValues, const LaunchOptions& options);
};

} // namespace drift
