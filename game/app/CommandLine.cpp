/*
 * Turns the words after the program's name into a LaunchOptions or an error message, and lays the
 * options that concern the game's configuration over a GameConfig. Parse walks the words once from
 * left to right and stops at the first problem. GameMain calls it before anything else, prints
 * Usage on help or on an error, and calls Configure later with the configuration it already has.
 * Nothing is kept between calls: the result travels in the caller's LaunchOptions.
 */
#include "game/app/CommandLine.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/FloatChars.h"
#include "game/race/DailyChallenge.h"

namespace drift {

namespace {
// The whole word has to be the number: for "12x" the conversion stops at the x, so p is not the
// end and the answer is false. out may have been written even then, so callers must give up rather
// than read it.
template <class T> bool ParseNumber(const std::string& s, T& out) {
    auto [p, ec] = engine::FromChars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size();
}
// Not from_chars: the web toolchain has no float version of it.
bool ParseFloat(const std::string& s, float& out) {
    // strtod converts nothing in an empty word and leaves end at its start, which here is also its
    // end, so the test below would pass and give 0.
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The finite test turns away "inf", "nan" and overflow such as "1e999". A NaN would otherwise
    // slip through the caller's range check, being neither below 0 nor above 1.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = float(v);
    return true;
}
} // namespace

// Nothing ties this text to Parse: a new option or a changed default has to be entered here as
// well as there.
std::string CommandLine::Usage() {
    return "Usage: driftrails [options]\n"
           "  --headless              simulate without a window (exact 1/60 s frames)\n"
           "  --frames N              run N frames, then quit\n"
           "  --seed N                seed the random generator\n"
           "  --data-dir DIR          where saves and the log live (default $XDG_DATA_HOME/driftrails)\n"
           "  --scene NAME            the first scene (default Start)\n"
           "  --window WxH            window size (default 540x960)\n"
           "  --screenshot FILE       write the last frame as PNG (with --frames; not with --headless)\n"
           "  --ui-dump FILE          write what the interface shows after the last frame as JSON: window,\n"
           "                          safe area, reachable buttons and visible texts in pixels from the top-left\n"
           "  --log-level LEVEL       info, warning or error\n"
           "  --assets DIR            content folder (default: assets beside the program, else the source tree)\n"
           "  --ads ready|none|fail   rewarded videos available, never available, or failing to show\n"
           "  --signed-in yes|no      signed in to the game services (cloud saves, leaderboard)\n"
           "  --consent-host HOST     where the privacy-consent lookup goes (empty: no lookup)\n"
           "  --services URL          use driftrails-server at URL for the account, cloud saves and the\n"
           "                          leaderboard (\"\" for none; default: servicesUrl in config.json)\n"
           "  --safe-area T[,B[,L,R]]  simulate a notch: safe-area insets in pixels\n"
           "  --tap FRAME:X,Y         press at pixel X,Y (from the top-left) on frame FRAME; repeatable\n"
           "  --back FRAME            press the back key (Escape) on frame FRAME; repeatable\n"
           "  --autoplay              the autopilot plays (prints a JSON line per finished race; without\n"
           "                          --frames it quits after the race)\n"
           "  --autoplay-skill S      autopilot skill 0..1 (default 0.8): lower reacts later and misjudges more\n"
           "  --races N               quit after N finished races (their rewards paid and saved)\n"
           "  --dev                   developer tools: the LOGS console button, the tuning button\n"
           "  --open shop|settings|tuning  once the garage is up, open that screen (developer shortcut)\n"
           "  --stats FILE            write each frame's CPU time, render time and allocations as CSV\n"
           "  --no-frame-cap          run windowed frames back to back instead of at the frame-rate cap\n"
           "  --replay FILE           play a replay (headless: re-simulate it and say whether it matches;\n"
           "                          exit 0 match, 3 mismatch, 1 unreadable); repeatable, played in turn\n"
           "  --record DIR            write one replay file per race started into DIR\n"
           "  --daily YYYY-MM-DD      play that day's challenge (its road comes from the date)\n"
           "  --today YYYY-MM-DD      the date the garage's DAILY button and share codes take for today\n"
           "  --help                  this text\n";
}

// Fills o as it goes, so after an Error the earlier options, and sometimes the refused value
// itself, are already in it; look at the action first. Tests are chained with ||, so a missing
// value is found before its text is converted. A repeated option overwrites its earlier value,
// except --tap, --back and --replay, which add to a list.
ParseResult CommandLine::Parse(const std::vector<std::string>& args, LaunchOptions& o) {
    auto fail = [](std::string m) { return ParseResult{ParseResult::Action::Error, std::move(m)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the next word, so the loop's own ++i then passes over it. The word is taken
        // whatever it looks like, even another option's name.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            return {ParseResult::Action::Help, {}};
        } else if (a == "--races") {
            if (!value(v) || !ParseNumber(v, o.races) || o.races < 1) return fail("--races needs a whole number >= 1");
        } else if (a == "--dev") {
            o.dev = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            // 0 is a real count here; a negative one is refused because -1, the default, stands
            // for no limit.
            if (!value(v) || !ParseNumber(v, o.frames) || o.frames < 0) return fail("--frames needs a whole number >= 0");
        } else if (a == "--seed") {
            unsigned s = 0;
            // Parsed into a local first, so that o.seed holds a value only when a seed was really
            // given; 0 counts as given.
            if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a whole number");
            o.seed = s;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a directory");
        } else if (a == "--scene") {
            if (!value(o.scene) || o.scene.empty()) return fail("--scene needs a scene name");
        } else if (a == "--assets") {
            if (!value(o.assetsDir) || o.assetsDir.empty()) return fail("--assets needs a directory");
        } else if (a == "--window") {
            auto x = v.npos;
            // For "540x960" the x is found at 3, so the parts are substr(0, 3) = "540" and
            // substr(4) = "960". In "540x960x2" the second x stays in the height, which then fails
            // as a number.
            if (!value(v) || (x = v.find('x')) == v.npos || !ParseNumber(v.substr(0, x), o.windowWidth) ||
                !ParseNumber(v.substr(x + 1), o.windowHeight) || o.windowWidth < 64 || o.windowHeight < 64)
                return fail("--window needs WIDTHxHEIGHT, for example 540x960");
        } else if (a == "--log-level") {
            if (!value(v) || !engine::Log::ParseLevel(v, o.logLevel)) return fail("--log-level needs info, warning or error");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot needs a file name");
        } else if (a == "--ui-dump") {
            if (!value(o.uiDump) || o.uiDump.empty()) return fail("--ui-dump needs a file name");
        } else if (a == "--safe-area") {
            // Kept as text and only tested for being there; GameMain has the insets parsed.
            if (!value(o.safeArea) || o.safeArea.empty()) return fail("--safe-area needs TOP[,BOTTOM[,LEFT,RIGHT]]");
        } else if (a == "--tap") {
            LaunchOptions::Tap t{};
            auto colon = v.npos, comma = v.npos;
            // For "120:270,480" the colon is at 3 and the comma at 7, so x is substr(4, 7 - 3 - 1)
            // = "270" and y is substr(8) = "480". Searching for the comma from the colon on keeps
            // the length of x from going negative.
            if (!value(v) || (colon = v.find(':')) == v.npos || (comma = v.find(',', colon)) == v.npos ||
                !ParseNumber(v.substr(0, colon), t.frame) || !ParseNumber(v.substr(colon + 1, comma - colon - 1), t.x) ||
                !ParseNumber(v.substr(comma + 1), t.y) || t.frame < 1)
                return fail("--tap needs FRAME:X,Y, for example 120:270,480");
            o.taps.push_back(t);
        } else if (a == "--back") {
            long frame = 0;
            if (!value(v) || !ParseNumber(v, frame) || frame < 1) return fail("--back needs a frame number >= 1");
            o.backPresses.push_back(frame);
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--autoplay-skill") {
            if (!value(v) || !ParseFloat(v, o.autoplaySkill) || o.autoplaySkill < 0 || o.autoplaySkill > 1)
                return fail("--autoplay-skill needs a number from 0 to 1");
        } else if (a == "--stats") {
            if (!value(o.statsFile) || o.statsFile.empty()) return fail("--stats needs a file name");
        } else if (a == "--replay") {
            if (!value(v) || v.empty()) return fail("--replay needs a file name");
            o.replayFiles.push_back(v);
        } else if (a == "--today") {
            // The assignment sits inside the test: an empty optional means the date was refused.
            // What is tested is whether there is a day, not its number, so a day 0 would pass.
            if (!value(v) || !(o.today = DailyChallenge::ParseDate(v))) return fail("--today needs a date YYYY-MM-DD");
        } else if (a == "--daily") {
            if (!value(v) || !(o.dailyDay = DailyChallenge::ParseDate(v))) return fail("--daily needs a date YYYY-MM-DD");
        } else if (a == "--record") {
            if (!value(o.recordDir) || o.recordDir.empty()) return fail("--record needs a directory");
        } else if (a == "--no-frame-cap") {
            o.frameCap = false;
        } else if (a == "--ads") {
            if (!value(o.ads) || (o.ads != "ready" && o.ads != "none" && o.ads != "fail"))
                return fail("--ads needs ready, none or fail");
        } else if (a == "--signed-in") {
            if (!value(v) || (v != "yes" && v != "no")) return fail("--signed-in needs yes or no");
            o.signedIn = v == "yes";
        } else if (a == "--consent-host") {
            if (!value(v)) return fail("--consent-host needs a host (or \"\" for none)");
            o.consentHost = v;
        } else if (a == "--services") {
            if (!value(v)) return fail("--services needs a URL such as http://127.0.0.1:8787 (or \"\" for none)");
            o.servicesUrl = v;
        } else if (a == "--open") {
            if (!value(o.open) || (o.open != "shop" && o.open != "settings" && o.open != "tuning"))
                return fail("--open needs shop, settings or tuning");
        } else {
            return fail("unknown option " + a);
        }
    }
    // Clashes between options are looked for after the loop, so the order they were typed in makes
    // no difference.
    if (!o.screenshot.empty() && o.headless) return fail("--screenshot needs rendering: drop --headless");
    if (!o.replayFiles.empty() && o.autoplay) return fail("--replay plays a recorded race: drop --autoplay");
    return {};
}

// Works on its own copy and returns it. An absent host or services option keeps the file's value,
// while racesToPlay and today are overwritten in every case, with 0 and no date when their options
// are absent.
GameConfig CommandLine::Configure(GameConfig config, const LaunchOptions& options) {
    if (options.consentHost) config.consentHost = *options.consentHost; // "" turns the lookup off
    if (options.servicesUrl) config.servicesUrl = *options.servicesUrl;
    config.racesToPlay = options.races;
    config.today = options.today;
    return config;
}

} // namespace drift
