// What a player hears, recorded: the real program runs headless with the mixer's recording output,
// which mixes every sample a device would get and writes it to a file, a frame's worth per frame, as
// fast as the frames run (and the same recording every time). The autopilot plays a race while a
// script pauses the game and later turns the sound volume down to 0. The child notes, frame by frame,
// how much audio had been mixed, so each moment of the race has its place in the recording; the test
// then measures the recording.
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "game/app/Autopilot.h"
#include "game/app/GameMain.h"
#include "game/cars/Car.h"
#include "game/cars/CarSound.h"
#include "game/design_data/GDManager.h"
#include "game/framework/DependencyInjector.h"
#include "game/progress/SettingsManager.h"
#include "game/race/GameController.h"
#include "game/race/RaceSounds.h"
#include "game/util/Sounds.h"
#include "support/ChildProcess.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int RATE = 48000;

// Seconds after the race starts at which the script acts.
constexpr float PAUSE_AT = 6.0f, RESUME_AT = 7.5f, MUTE_AT = 10.0f, END_AT = 11.0f;

// Positions in the recording (stereo frames) and what the race was doing there.
struct Timeline {
    long startFrame = -1; // mixed frames when the race started
    struct Sample {
        long at;     // mixed frames
        float speed; // the player's km/h
        float pitch; // the engine loop's pitch the car asks for at that speed
    };
    std::vector<Sample> speed; // once a frame while racing
    long gemAt = -1;           // mixed frames at the first gem pickup
    int gemChain = -1;
    long pauseAt = -1, resumeAt = -1, muteAt = -1, nextFrameAfterGem = -1;
    float raceMusicVolume = 0, pausedMusicBusVolume = 0; // as the race's sound component has them
    uint64_t clipped = 0;
    int exitCode = -1;
};

Timeline RecordRace(const fs::path& dir, unsigned seed) {
    fs::create_directories(dir);
    testsupport::ChildResult child = testsupport::RunInChild([&] {
        engine::Audio::Get().RecordTo((dir / "rec.raw").string());
        Timeline t;
        long readyFrame = -1, racingFrame = -1;
        int gems = 0;
        drift::Autopilot pilot(1.0f, seed);
        engine::ScriptedInput scripted;
        scripted.SetPolicy([&](long frame, engine::Vector2& position) {
            auto* gc = drift::GameController::Instance();
            auto& audio = engine::Audio::Get();
            long mixed = long(audio.mixedFrames());
            if (!gc) return false;
            if (gc->RideInitComplete && readyFrame < 0) readyFrame = frame;
            drift::Car* car = gc->playerCar();
            if (gc->currentState() == drift::GameState::Racing && racingFrame < 0) {
                racingFrame = frame;
                t.startFrame = mixed;
            }
            if (t.nextFrameAfterGem == -2) t.nextFrameAfterGem = mixed;
            auto* carSound = car ? car->gameObject()->GetComponent<drift::CarSound>() : nullptr;
            if (racingFrame >= 0 && car && carSound) {
                t.speed.push_back({mixed, car->currentSpeed(), carSound->EnginePitch(car->currentSpeed())});
                // One gem at full game speed (slow motion would lower the chime's pitch).
                if (gc->collectedGemsCount == gems + 1 && t.gemAt < 0 && engine::Time::timeScale() == 1.f) {
                    // Picked during the previous frame: its sound went out after this position.
                    t.gemAt = t.speed.size() >= 2 ? t.speed[t.speed.size() - 2].at : mixed;
                    t.nextFrameAfterGem = -2;
                    t.gemChain = carSound->gemChain();
                }
                gems = gc->collectedGemsCount;
                float since = float(frame - racingFrame) / 60.f;
                auto* gd = engine::World::Get().FindObjectOfType<drift::GDManager>();
                if (auto* sounds = gc->gameObject()->GetComponent<drift::RaceSounds>()) {
                    t.raceMusicVolume = sounds->raceMusicVolume;
                    t.pausedMusicBusVolume = sounds->pausedMusicBusVolume;
                }
                if (since >= PAUSE_AT && t.pauseAt < 0 && gd) {
                    gd->SetPause(true);
                    t.pauseAt = mixed;
                }
                if (since >= RESUME_AT && t.resumeAt < 0 && gd) {
                    gd->SetPause(false);
                    t.resumeAt = mixed;
                }
                if (since >= MUTE_AT && t.muteAt < 0) {
                    // As the settings dialog does when its sound toggle goes off.
                    if (auto* settings = drift::DI::DependencyInjector::Resolve<drift::SettingsManager>()) {
                        auto volume = settings->soundVolume();
                        volume->currentValue = 0;
                        if (volume->onValueChangedAction) volume->onValueChangedAction(0);
                    }
                    t.muteAt = mixed;
                }
                if (since >= END_AT) engine::Application::Get().Quit();
            }
            if (readyFrame < 0 || frame < readyFrame + 30) return false;
            bool paused = t.pauseAt >= 0 && t.resumeAt < 0;
            return pilot.Decide(frame, position) && !paused;
        });
        engine::Application::Get().SetScriptedInput(&scripted);
        std::vector<std::string> args{"--headless", "--frames",   "3000",
                                      "--seed",     std::to_string(seed), "--data-dir", (dir / "data").string()};
        t.exitCode = drift::GameMain(args, "", DRIFT_SOURCE_ASSETS);
        t.clipped = engine::Audio::Get().clippedSamples();
        std::ostringstream out;
        out << t.exitCode << ' ' << t.startFrame << ' ' << t.gemAt << ' ' << t.nextFrameAfterGem << ' '
            << t.gemChain << ' ' << t.pauseAt << ' ' << t.resumeAt << ' ' << t.muteAt << ' '
            << t.raceMusicVolume << ' ' << t.pausedMusicBusVolume << ' ' << t.clipped << ' ' << t.speed.size()
            << '\n';
        for (auto& s : t.speed)
            out << s.at << ' ' << s.speed << ' ' << s.pitch << '\n';
        testsupport::ReportToParent(out.str());
        return 0;
    });
    Timeline t;
    EXPECT_TRUE(child.exited()) << "the recorded run crashed";
    std::istringstream in(child.report);
    size_t n = 0;
    in >> t.exitCode >> t.startFrame >> t.gemAt >> t.nextFrameAfterGem >> t.gemChain >> t.pauseAt >>
        t.resumeAt >> t.muteAt >> t.raceMusicVolume >> t.pausedMusicBusVolume >> t.clipped >> n;
    for (size_t i = 0; i < n && in; ++i) {
        Timeline::Sample s;
        in >> s.at >> s.speed >> s.pitch;
        t.speed.push_back(s);
    }
    EXPECT_TRUE(in) << "no timeline written";
    return t;
}

// The left channel of the recording (raw stereo float at 48 kHz).
std::vector<float> ReadRecording(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> stereo;
    float frame[2];
    std::vector<float> left;
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame))
        left.push_back(frame[0]);
    return left;
}

double Rms(const std::vector<float>& x, long from, long to) {
    double sum = 0;
    from = std::max(0L, from);
    to = std::min(long(x.size()), to);
    for (long i = from; i < to; ++i)
        sum += double(x[size_t(i)]) * x[size_t(i)];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Strength of one frequency in a window (Goertzel), normalised to the window length.
double Strength(const std::vector<float>& x, long from, long length, double hz) {
    double w = 2 * M_PI * hz / RATE, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (long i = 0; i < length; ++i) {
        double window = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(length)); // Hann
        double s = double(x[size_t(from + i)]) * window + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / double(length);
}

// The strongest frequency between lo and hi in a window, to 1 Hz.
double DominantFrequency(const std::vector<float>& x, long from, long length, double lo, double hi) {
    double best = lo, bestStrength = -1;
    for (double f = lo; f <= hi; f += 1) {
        double s = Strength(x, from, length, f);
        if (s > bestStrength) bestStrength = s, best = f;
    }
    return best;
}

// The first moment the player's car went at least this fast.
const Timeline::Sample* WhenSpeedReached(const Timeline& t, float kmh) {
    for (auto& s : t.speed)
        if (s.speed >= kmh) return &s;
    return nullptr;
}

TEST(SoundTest, ARecordedRaceSoundsAsThePlayerShouldHearIt) {
    fs::path dir = fs::temp_directory_path() / ("driftrails-sound-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Timeline t = RecordRace(dir, 11);
    ASSERT_EQ(t.exitCode, 0);
    ASSERT_GE(t.startFrame, 0) << "the race never started";
    std::vector<float> rec = ReadRecording(dir / "rec.raw");
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    ASSERT_GT(long(rec.size()), t.muteAt + RATE / 2) << "the recording stops before the script ended";
    if (const char* keep = std::getenv("DRIFT_KEEP_RECORDING"))
        fs::copy_file(dir / "rec.raw", keep, fs::copy_options::overwrite_existing);

    // The engine: its tone (80 Hz at pitch 1) rises with the speed; measured well before the pause.
    // The race music has bass notes too, so each search stays within a third of where the tone
    // should be; finding it close to that spot, at both speeds, is the check.
    const long window = RATE / 4;
    const Timeline::Sample* slow = WhenSpeedReached(t, 10);
    const Timeline::Sample* fast = WhenSpeedReached(t, 100);
    ASSERT_TRUE(slow);
    ASSERT_TRUE(fast) << "the car never reached 100 km/h";
    ASSERT_LT(fast->at + window, t.pauseAt);
    double wantSlow = 80 * slow->pitch, wantFast = 80 * fast->pitch;
    double fSlow = DominantFrequency(rec, slow->at, window, wantSlow * 0.75, wantSlow * 1.33);
    double fFast = DominantFrequency(rec, fast->at, window, wantFast * 0.75, wantFast * 1.33);
    EXPECT_NEAR(fSlow, wantSlow, wantSlow * 0.08);
    EXPECT_NEAR(fFast, wantFast, wantFast * 0.08);
    EXPECT_GT(fFast, fSlow * 1.6) << "slow " << fSlow << " Hz, fast " << fFast << " Hz";

    // The first gem: a burst of its chime right after the frame it was picked. The race music has notes
    // near the chime's pitch, so the moment before the pickup is not silent there: in this race the
    // chime is 5.1 times that moment, the same every run (from 5.1 to 77 times over seeds 1-20).
    ASSERT_GE(t.gemAt, 0) << "no gem was picked";
    double chime =
        1046.5 *
        std::pow(2.0, std::vector<int>{0, 2, 4, 5, 7, 9, 11, 12}[size_t(std::min(t.gemChain, 7))] / 12.0);
    const long burst = RATE / 20;
    double before = Strength(rec, t.gemAt - burst, burst, chime);
    double after = Strength(rec, t.nextFrameAfterGem + 512, burst, chime);
    EXPECT_GT(after, 4 * before) << "chime at " << chime << " Hz: " << before << " before, " << after
                                 << " after";

    // The pause: the engine holds and the music steps back but goes on; both return on resume.
    double playing = Rms(rec, t.pauseAt - RATE, t.pauseAt);
    double paused = Rms(rec, t.pauseAt + RATE / 2, t.resumeAt);
    double resumed = Rms(rec, t.resumeAt + RATE / 2, t.resumeAt + 3 * RATE / 2);
    EXPECT_LT(paused, 0.5 * playing) << paused << " paused against " << playing;
    EXPECT_GT(paused, 0.05 * playing) << "the music went silent instead of ducking";
    EXPECT_GT(resumed, 0.7 * playing);
    double engineHz = 80;
    for (auto& s : t.speed)
        if (s.at <= t.pauseAt) engineHz = 80 * s.pitch;
    const long second = RATE / 2;
    // The engine's first four partials together: the music's bass rarely lines up with all of them.
    auto engineLevel = [&](long from) {
        double sum = 0;
        for (int h = 1; h <= 4; ++h)
            sum += Strength(rec, from, second, engineHz * h);
        return sum;
    };
    double engineBefore = engineLevel(t.pauseAt - second), enginePaused = engineLevel(t.pauseAt + RATE / 2);
    EXPECT_LT(enginePaused, 0.25 * engineBefore)
        << "the engine at " << engineHz << " Hz plays on through the pause";
    // Alone in the pause, the race music is heard at its ducked level, not at its own.
    auto music = engine::Audio::Get().LoadClip(drift::Sounds::MUSIC_RACE);
    ASSERT_TRUE(music);
    std::vector<float> musicSamples(music->samples.size());
    for (size_t i = 0; i < musicSamples.size(); ++i)
        musicSamples[i] = music->sample(i);
    double musicRms = Rms(musicSamples, 0, long(musicSamples.size()));
    double unducked = musicRms * t.raceMusicVolume, ducked = unducked * t.pausedMusicBusVolume;
    EXPECT_NEAR(paused, ducked, 0.35 * ducked)
        << "the music plays at " << paused / unducked << " of its level";

    // Sound volume 0: silence to the end, though the device keeps running.
    double mutedPeak = 0;
    for (size_t i = size_t(t.muteAt + RATE / 5); i < rec.size(); ++i)
        mutedPeak = std::max(mutedPeak, double(std::fabs(rec[i])));
    EXPECT_EQ(mutedPeak, 0.0);

    // Nothing clips: the mix stays below full scale by itself.
    double peak = 0;
    for (float s : rec)
        peak = std::max(peak, double(std::fabs(s)));
    EXPECT_LT(peak, 0.95);
    EXPECT_EQ(t.clipped, 0u);
    fs::remove_all(dir);
}

} // namespace
