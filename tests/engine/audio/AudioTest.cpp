// The engine's sound service: clips by resource path, the silent output's clock, the recording and the
// device outputs, the output line.
#include "engine/audio/Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/content/Resources.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A WAVE file of raw sample bytes: format 1 (PCM) or 3 (float), `bits` per sample.
void WriteWav(const fs::path& path, int rate, int channels, int format, int bits, const void* data,
              size_t bytes) {
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    // Two channels of 16 bits give 4 bytes a frame; the header stores this as its block size and,
    // times the rate, as its bytes per second.
    const int frameBytes = channels * bits / 8;
    // The RIFF size leaves out its own 8-byte header: 4 bytes of WAVE, 24 of format chunk and 8 of
    // data header make 36 before the samples. The integers go out in the host's byte order, which
    // must be little-endian for the file to be valid.
    o.write("RIFF", 4), u32(o, 36 + uint32_t(bytes)), o.write("WAVEfmt ", 8), u32(o, 16),
        u16(o, uint16_t(format)), u16(o, uint16_t(channels));
    u32(o, uint32_t(rate)), u32(o, uint32_t(rate * frameBytes)), u16(o, uint16_t(frameBytes)),
        u16(o, uint16_t(bits));
    o.write("data", 4), u32(o, uint32_t(bytes));
    o.write(static_cast<const char*>(data), std::streamsize(bytes));
}

void WriteWav16(const fs::path& path, int rate, int channels, const std::vector<int16_t>& samples) {
    WriteWav(path, rate, channels, 1, 16, samples.data(), samples.size() * 2);
}

// Gives each test its own resource folder and the shared audio service on the silent output, so a
// test moves the mix on by calling Update.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run side by side out of each
        // other's files.
        root = fs::temp_directory_path() / ("audio-test-" + std::to_string(::getpid()));
        fs::create_directories(root / "Sounds");
        engine::Resources::SetRoot(root);
        engine::Audio::Get().Start({.useDevice = false});
    }
    void TearDown() override {
        // The root goes back to the real assets first, so it never names a folder that is already
        // deleted.
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(AudioTest, WavFilesLoadByResourcePathAndBadOnesAreLoggedOnce) {
    // Samples are interleaved left, right: these four make the two frames (0, 32767) and (-32768,
    // 16384).
    WriteWav16(root / "Sounds/Stereo.wav", 22050, 2, {0, 32767, -32768, 16384});
    std::ofstream(root / "Sounds/Broken.wav") << "not a wave file";
    auto& audio = engine::Audio::Get();
    auto clip = audio.LoadClip("Sounds/Stereo");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->sampleRate, 22050);
    ASSERT_EQ(clip->frames(), 2);
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{0, 32767, -32768, 16384}))
        << "16-bit sounds are kept as they are";
    EXPECT_EQ(audio.LoadClip("Sounds/Stereo"), clip) << "cached";

    // Other sample formats are brought to the same scale.
    const uint8_t pcm8[] = {128, 255, 0, 192};
    const float pcm32f[] = {0, 1, -1, 0.5f};
    WriteWav(root / "Sounds/Eight.wav", 8000, 1, 1, 8, pcm8, sizeof pcm8);
    WriteWav(root / "Sounds/Float.wav", 8000, 1, 3, 32, pcm32f, sizeof pcm32f);
    for (const char* path : {"Sounds/Eight", "Sounds/Float"}) {
        auto other = audio.LoadClip(path);
        ASSERT_TRUE(other) << path;
        ASSERT_EQ(other->frames(), 4) << path;
        EXPECT_NEAR(other->sample(0), 0.f, 1e-3) << path;
        // Eight-bit WAVE samples are unsigned around 128, so 255 becomes 127 / 128 = 0.992, which
        // the 0.01 tolerance admits; 0 becomes -1 and 192 becomes 0.5.
        EXPECT_NEAR(other->sample(1), 1.f, 1e-2) << path;
        EXPECT_NEAR(other->sample(2), -1.f, 1e-2) << path;
        EXPECT_NEAR(other->sample(3), 0.5f, 1e-2) << path;
    }

    LogCapture log;
    // Each path is asked for twice, by LoadClip and by Play, so a count of 1 below shows that the
    // second failure stays quiet. The last path climbs out of the resource root.
    for (const char* path : {"Sounds/Missing", "Sounds/Broken", "../Sounds/Stereo"}) {
        EXPECT_FALSE(audio.LoadClip(path)) << path;
        EXPECT_FALSE(audio.Play(path)) << path;
    }
    EXPECT_EQ(log.Count("Sound not found: Sounds/Missing"), 1);
    EXPECT_EQ(log.Count("Sound Sounds/Broken cannot be read"), 1);
    EXPECT_TRUE(log.Contains("../Sounds/Stereo"));
}

// The browser build's sounds: the game's own WAV turned into Ogg Vorbis by sox, as the web build does.
TEST_F(AudioTest, OggSoundsLoadWhereThereIsNoWav) {
    const fs::path source = fs::path(DRIFT_SOURCE_ASSETS) / "ResAB/Sounds";
    fs::path wav;
    // Directory order is unspecified; taking the smallest path picks the same sound on every run
    // over the same assets.
    for (const auto& e : fs::directory_iterator(source))
        if (e.path().extension() == ".wav" && (wav.empty() || e.path() < wav)) wav = e.path();
    ASSERT_FALSE(wav.empty());
    fs::path ogg = root / "Sounds" / (wav.stem().string() + ".ogg");
    if (std::system(("sox '" + wav.string() + "' -C 4 '" + ogg.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no sox with Ogg Vorbis here";
    // The copy needs another name: a WAV beside the Ogg under the same stem would leave it open
    // which of the two was loaded.
    fs::copy_file(wav, root / "Sounds/Reference.wav");
    auto& audio = engine::Audio::Get();
    auto reference = audio.LoadClip("Sounds/Reference");
    auto clip = audio.LoadClip("Sounds/" + wav.stem().string());
    ASSERT_TRUE(reference && clip);
    EXPECT_EQ(clip->channels, reference->channels);
    EXPECT_EQ(clip->sampleRate, reference->sampleRate);
    EXPECT_EQ(clip->frames(), reference->frames()) << "no padding: loops stay the same length";
    double error = 0, energy = 0;
    // The length check above does not stop the test, so the shorter clip bounds the loop.
    for (size_t i = 0; i < std::min(clip->samples.size(), reference->samples.size()); ++i) {
        double d = clip->sample(i) - reference->sample(i);
        error += d * d, energy += double(reference->sample(i)) * reference->sample(i);
    }
    // Both sums are squared amplitudes, so a ratio of 0.01 is 10 * log10(0.01) = -20 dB, however
    // loud the sound is.
    EXPECT_LT(error, energy * 0.01) << "within 20 dB of the original";

    std::ofstream(root / "Sounds/Bad.ogg") << "not an ogg file";
    LogCapture log;
    EXPECT_FALSE(audio.LoadClip("Sounds/Bad"));
    EXPECT_EQ(log.Count("Sound Sounds/Bad cannot be read: not an Ogg Vorbis file"), 1);
}

TEST_F(AudioTest, TheSilentOutputKeepsTheMixClockAndVoicesRunning) {
    WriteWav16(root / "Sounds/Beep.wav", 48000, 1, std::vector<int16_t>(4800, 8000)); // 0.1 s
    auto& audio = engine::Audio::Get();
    // The service outlives a single test, so the clock is measured as a difference from here.
    uint64_t before = audio.mixedFrames();
    engine::SoundHandle beep = audio.Play("Sounds/Beep");
    for (int frame = 0; frame < 3; ++frame)
        audio.Update(1 / 60.f, 1);
    EXPECT_EQ(audio.mixedFrames() - before, 2400u) << "48 kHz, 800 frames a frame";
    EXPECT_TRUE(audio.IsPlaying(beep));
    // Seven updates make 5600 frames, past the beep's 4800; the three before stopped at 2400, half
    // way through.
    for (int frame = 0; frame < 4; ++frame)
        audio.Update(1 / 60.f, 1);
    EXPECT_FALSE(audio.IsPlaying(beep));

    // Slow motion (a tenth of the speed) stretches an effect, though far less than the clock.
    engine::SoundHandle slow = audio.Play("Sounds/Beep");
    for (int frame = 0; frame < 9; ++frame)
        audio.Update(1 / 60.f, 0.1f);
    EXPECT_TRUE(audio.IsPlaying(slow)) << "0.15 s in: at full speed it would be over";
    for (int frame = 0; frame < 9; ++frame)
        audio.Update(1 / 60.f, 0.1f);
    // The beep is over after more than 7200 and at most 14400 output frames, so on average it ran
    // at between a third and two thirds of its normal speed.
    EXPECT_FALSE(audio.IsPlaying(slow)) << "0.3 s in: a tenth of the speed would still be playing";

    // Thirty updates are 0.5 s, five times the beep's length, so only a held voice can still be
    // playing.
    engine::SoundHandle held = audio.Play("Sounds/Beep");
    for (int frame = 0; frame < 30; ++frame)
        audio.Update(1 / 60.f, 0); // a paused game holds its effects
    EXPECT_TRUE(audio.IsPlaying(held));
    EXPECT_FALSE(audio.hasDevice());
}

TEST_F(AudioTest, StartSaysWhichOutputIsUsedAndForgetsTheOldVoices) {
    WriteWav16(root / "Sounds/Hum.wav", 48000, 1, std::vector<int16_t>(4800, 8000));
    auto& audio = engine::Audio::Get();
    // A loop has no end of its own, so when it is gone below, Start removed it.
    engine::SoundHandle hum = audio.Play("Sounds/Hum", {.loop = true});
    audio.Update(1 / 60.f, 1);
    ASSERT_TRUE(audio.IsPlaying(hum));
    // The capture begins after the Start in SetUp, whose own output line would otherwise be able
    // to spoil the count.
    LogCapture log;
    audio.Start({.useDevice = false});
    EXPECT_EQ(log.Count("Audio output: silent (--headless)"), 1);
    EXPECT_FALSE(audio.IsPlaying(hum));
}

// The left channel of a raw stereo float file.
std::vector<float> LeftChannel(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> left;
    float frame[2];
    // Reads whole left and right pairs; a missing file gives an empty result and an incomplete
    // last pair is dropped.
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame))
        left.push_back(frame[0]);
    return left;
}

TEST_F(AudioTest, TheRecordingOutputWritesEveryMixedFrameAsTheFramesRun) {
    WriteWav16(root / "Sounds/Beep.wav", 48000, 1, std::vector<int16_t>(1200, 8000)); // 25 ms
    auto& audio = engine::Audio::Get();
    const fs::path file = root / "rec.raw";
    // The path has to be set before Start, which chooses the output. Clearing it afterwards leaves
    // the running recording alone and keeps later starts from recording again.
    audio.RecordTo(file.string());
    LogCapture log;
    audio.Start({.useDevice = true}); // a recording never opens the device
    audio.RecordTo("");
    EXPECT_EQ(log.Count("Audio output: recording to " + file.string()), 1);
    EXPECT_FALSE(audio.hasDevice());
    audio.Play("Sounds/Beep");
    for (int frame = 0; frame < 3; ++frame)
        audio.Update(1 / 60.f, 1);
    // The recording is read back only once the output is shut down and nothing more is being
    // written.
    audio.Shutdown();
    std::vector<float> left = LeftChannel(file);
    ASSERT_EQ(left.size(), 2400u) << "800 frames a frame, every one written";
    // The beep fills frames 0 to 1199 at 8000 / 32768 = 0.24 before any volume is applied, so 600
    // is its middle and 1800 lies well past its end.
    EXPECT_GT(left[600], 0.05f) << "the beep";
    EXPECT_EQ(left[1800], 0.f) << "after its end";
    audio.Start({.useDevice = false});
}

// SDL's device pulls the same mix on its own thread; the disk driver writes what it pulled.
TEST_F(AudioTest, TheDeviceOutputPullsTheMixOnItsOwnThread) {
    const fs::path file = root / "device.raw";
    // SDL reads both variables when the device opens, so they must be set before Start.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    WriteWav16(root / "Sounds/Hum.wav", 48000, 1, std::vector<int16_t>(4800, 8000));
    auto& audio = engine::Audio::Get();
    audio.Start({});
    ASSERT_TRUE(audio.hasDevice()) << audio.outputDescription();
    EXPECT_NE(audio.outputDescription().find("disk driver"), std::string::npos) << audio.outputDescription();
    audio.Play("Sounds/Hum", {.loop = true});
    // No Update is called here: the clock moves only as the device thread pulls. The bounded wait
    // lets a stalled device fail the size check below instead of hanging the test.
    for (int i = 0; i < 500 && audio.mixedFrames() < 9600; ++i) // 0.2 s of sound, at most 5 s
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio.Shutdown();
    // The environment belongs to the whole process, so a later device start would also get the
    // disk driver if these stayed set.
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::vector<float> left = LeftChannel(file);
    ASSERT_GE(left.size(), 9600u);
    // The device may pull silence before Play is called, so the peak is checked instead of a fixed
    // position. The size assertion above also guarantees that there is an element to dereference.
    EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.05f) << "the hum reached the device";
    audio.Start({.useDevice = false});
}

} // namespace
