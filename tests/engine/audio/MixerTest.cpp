// The mixer on its own: pitch, ramps, loops, buses, the game clock and voice stealing, heard by
// rendering into a buffer and measuring it.
#include "engine/audio/Mixer.h"

#include "engine/audio/AudioClip.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using engine::AudioBus;
using engine::AudioClip;
using engine::AudioCommand;
using engine::Mixer;
using engine::PlayParams;

constexpr int RATE = 48000;

std::shared_ptr<AudioClip> Sine(float hz, float seconds, int rate = RATE, float amp = 0.5f) {
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = rate;
    c->samples.resize(size_t(seconds * float(rate)));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = AudioClip::ToSample(amp * std::sin(2 * float(M_PI) * hz * float(i) / float(rate)));
    return c;
}

std::shared_ptr<AudioClip> Constant(float value, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = RATE;
    c->samples.assign(size_t(seconds * RATE), AudioClip::ToSample(value));
    return c;
}

struct Rig {
    explicit Rig(int budget = 24) : mixer(RATE, budget) {}
    Mixer mixer;
    uint32_t nextId = 0;

    uint32_t Play(const AudioClip& clip, PlayParams p = {}) {
        AudioCommand c;
        c.kind = AudioCommand::Kind::Play;
        c.id = ++nextId;
        c.clip = &clip;
        c.params = p;
        mixer.Submit(c);
        return c.id;
    }
    void Send(AudioCommand::Kind kind, uint32_t id, float value, float seconds = 0,
              AudioBus bus = AudioBus::Effects) {
        AudioCommand c;
        c.kind = kind;
        c.id = id;
        c.value = value;
        c.seconds = seconds;
        c.bus = uint8_t(bus);
        mixer.Submit(c);
    }
    // Left channel of `frames` frames.
    std::vector<float> Render(int frames) {
        std::vector<float> stereo(size_t(frames) * 2);
        mixer.Render(stereo.data(), frames);
        std::vector<float> left(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            left[size_t(i)] = stereo[size_t(i) * 2];
        return left;
    }
};

float Frequency(const std::vector<float>& x) {
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
        crossings += (x[i - 1] < 0) != (x[i] < 0);
    return float(crossings) / 2 / (float(x.size()) / RATE);
}

float Peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x)
        p = std::max(p, std::fabs(v));
    return p;
}

float MaxStep(const std::vector<float>& x) {
    float m = 0;
    for (size_t i = 1; i < x.size(); ++i)
        m = std::max(m, std::fabs(x[i] - x[i - 1]));
    return m;
}

TEST(MixerTest, PitchAndTheClipsOwnRateSetTheHeardFrequency) {
    struct Case {
        int clipRate;
        float pitch;
        float heard;
    };
    for (Case c : {Case{RATE, 1, 440}, Case{RATE, 2, 880}, Case{22050, 1, 440}, Case{22050, 0.5f, 220}}) {
        auto clip = Sine(440, 4, c.clipRate);
        Rig rig;
        PlayParams p;
        p.pitch = c.pitch;
        p.loop = true;
        rig.Play(*clip, p);
        rig.Render(4800); // past the loop's fade-in
        EXPECT_NEAR(Frequency(rig.Render(48000)), c.heard, 2)
            << c.clipRate << " Hz clip at pitch " << c.pitch;
    }
}

TEST(MixerTest, PitchAndVolumeChangesGlideInsteadOfJumping) {
    auto clip = Constant(0.5f, 2);
    Rig rig;
    PlayParams p;
    p.loop = true;
    p.volume = 1;
    uint32_t id = rig.Play(*clip, p);
    rig.Render(4800);
    rig.Send(AudioCommand::Kind::SetVolume, id, 0);
    auto out = rig.Render(4800);
    // A jump straight to 0 would step by 0.5 in one sample; the ramp spreads it over ~15 ms.
    EXPECT_LT(MaxStep(out), 0.5f / 500);
    EXPECT_NEAR(out.back(), 0, 1e-6);

    // A live pitch sweep of a tone keeps it continuous (no sample-to-sample jump above the tone's own).
    auto tone = Sine(300, 3);
    Rig sweep;
    uint32_t t = sweep.Play(*tone, PlayParams{.loop = true});
    float worst = 0;
    for (int frame = 0; frame < 60; ++frame) {
        sweep.Send(AudioCommand::Kind::SetPitch, t, 1 + float(frame % 2)); // 1, 2, 1, 2 … every 10 ms
        worst = std::max(worst, MaxStep(sweep.Render(480)));
    }
    float ownStep = 0.5f * 2 * float(M_PI) * 600 / RATE; // steepest slope of the tone at pitch 2
    EXPECT_LT(worst, ownStep * 1.2f);
}

TEST(MixerTest, OneShotsEndAndLoopsKeepGoing) {
    auto clip = Sine(500, 0.1f);
    Rig rig;
    uint32_t once = rig.Play(*clip);
    uint32_t looped = rig.Play(*clip, PlayParams{.loop = true});
    EXPECT_TRUE(rig.mixer.IsPlaying(once)); // queued counts as playing
    rig.Render(RATE / 5);
    EXPECT_FALSE(rig.mixer.IsPlaying(once));
    EXPECT_TRUE(rig.mixer.IsPlaying(looped));
    EXPECT_GT(Peak(rig.Render(4800)), 0.4f); // only the loop is left, at full level
    rig.Send(AudioCommand::Kind::Stop, looped, 0, 0.01f);
    rig.Render(4800);
    EXPECT_FALSE(rig.mixer.IsPlaying(looped));
    EXPECT_EQ(Peak(rig.Render(480)), 0);
    EXPECT_EQ(rig.mixer.framesMixed(), uint64_t(RATE / 5 + 2 * 4800 + 480));
}

TEST(MixerTest, MasterAndBusVolumesScaleTheirSounds) {
    auto clip = Constant(0.5f, 2);
    Rig rig;
    rig.Play(*clip, PlayParams{.bus = AudioBus::Music, .loop = true});
    rig.Play(*clip, PlayParams{.bus = AudioBus::UI, .loop = true});
    rig.Render(4800);
    EXPECT_NEAR(rig.Render(480).back(), 1.0f, 1e-4);
    rig.Send(AudioCommand::Kind::BusVolume, 0, 0.2f, 0.1f, AudioBus::Music);
    rig.Render(RATE / 5);
    EXPECT_NEAR(rig.Render(480).back(), 0.5f + 0.1f, 1e-4);
    rig.Send(AudioCommand::Kind::MasterVolume, 0, 0);
    rig.Render(4800);
    EXPECT_EQ(Peak(rig.Render(4800)), 0);
    EXPECT_EQ(rig.mixer.playingVoices(), 2); // muted, not stopped
}

TEST(MixerTest, TheGameClockHoldsEffectsButNotTheInterface) {
    auto ramp = std::make_shared<AudioClip>(); // the sample value tells how far the voice has played
    ramp->sampleRate = RATE;
    for (int i = 0; i < RATE; ++i)
        ramp->samples.push_back(AudioClip::ToSample(float(i) / RATE * 0.5f));
    auto ui = Constant(0.25f, 2);
    Rig rig;
    rig.Play(*ramp, PlayParams{.bus = AudioBus::Effects});
    rig.Play(*ui, PlayParams{.bus = AudioBus::UI, .loop = true});
    rig.Render(4800);
    rig.Send(AudioCommand::Kind::BusTimeScale, 0, 0);
    rig.Render(4800); // the effect fades out as its clock winds down
    auto held = rig.Render(RATE / 2);
    EXPECT_NEAR(held.back(), 0.25f, 1e-4) << "the interface plays on, the effect is silent";
    rig.Send(AudioCommand::Kind::BusTimeScale, 0, 1);
    rig.Render(4800);
    float effect = rig.Render(480).back() - 0.25f;
    // Had it played on through the pause it would have ended (past 1 s); it resumes where it stood.
    EXPECT_GT(effect, 0.05f);
    EXPECT_LT(effect, 0.2f);
}

TEST(MixerTest, AFullBudgetGivesTheVoiceOfTheLeastImportantSound) {
    auto clip = Constant(0.1f, 5);
    Rig rig(2);
    uint32_t musicId = rig.Play(*clip, PlayParams{.loop = true, .priority = 100});
    uint32_t low = rig.Play(*clip, PlayParams{.loop = true, .priority = 10});
    uint32_t mid = rig.Play(*clip, PlayParams{.loop = true, .priority = 50});
    rig.Render(480);
    EXPECT_TRUE(rig.mixer.IsPlaying(musicId));
    EXPECT_TRUE(rig.mixer.IsPlaying(mid));
    rig.Render(480);
    EXPECT_FALSE(rig.mixer.IsPlaying(low)) << "stolen, after a short fade";
    uint32_t lower = rig.Play(*clip, PlayParams{.loop = true, .priority = 5});
    rig.Render(480);
    EXPECT_FALSE(rig.mixer.IsPlaying(lower)) << "nothing less important to take from";
    EXPECT_TRUE(rig.mixer.IsPlaying(mid));
    // Equal priority: the newest replaces the oldest.
    uint32_t mid2 = rig.Play(*clip, PlayParams{.loop = true, .priority = 50});
    rig.Render(960);
    EXPECT_TRUE(rig.mixer.IsPlaying(mid2));
    EXPECT_FALSE(rig.mixer.IsPlaying(mid));
    EXPECT_EQ(rig.mixer.playingVoices(), 2);
}

TEST(MixerTest, TooLoudASumIsClampedAndCounted) {
    auto clip = Constant(0.6f, 1);
    Rig rig;
    rig.Play(*clip);
    rig.Play(*clip);
    EXPECT_FLOAT_EQ(Peak(rig.Render(480)), 1.0f);
    EXPECT_EQ(rig.mixer.clippedSamples(), 960u);
}

// The silent output only advances the mixer. Two mixers get the same commands, one renders and one
// advances: each call leaves the same sounds playing and the same frames mixed, and what both render
// afterwards (steep ramps, so every sample tells where its voice stands) is the same.
TEST(MixerTest, AdvancingMovesEveryVoiceAsRenderingDoes) {
    auto ramp = [](int rate, int channels, float seconds) {
        auto c = std::make_shared<AudioClip>();
        c->sampleRate = rate;
        c->channels = channels;
        for (int i = 0; i < int(seconds * float(rate)); ++i)
            for (int ch = 0; ch < channels; ++ch)
                c->samples.push_back(AudioClip::ToSample((ch ? -0.4f : 0.4f) * float(i % 64) / 64));
        return c;
    };
    auto mono = ramp(22050, 1, 0.7f), stereo = ramp(RATE, 2, 0.3f), shortClip = ramp(44100, 1, 0.05f);
    Rig heard, silent;
    std::vector<uint32_t> ids;
    uint32_t loop = 0, music = 0; // the same ids in both
    auto both = [&](auto&& action) {
        action(heard);
        action(silent);
    };
    auto step = [&](int frames) {
        heard.Render(frames);
        silent.mixer.Advance(frames);
        ASSERT_EQ(heard.mixer.framesMixed(), silent.mixer.framesMixed());
        ASSERT_EQ(heard.mixer.playingVoices(), silent.mixer.playingVoices())
            << "at " << heard.mixer.framesMixed();
        for (uint32_t id : ids)
            ASSERT_EQ(heard.mixer.IsPlaying(id), silent.mixer.IsPlaying(id))
                << "sound " << id << " at " << heard.mixer.framesMixed();
    };
    const std::vector<int> frameCounts{800, 801, 37, 128, 1024, 799, 5, 4000, 2400};
    for (int round = 0; round < 40; ++round) {
        both([&](Rig& r) {
            // Quiet enough that the sum never reaches the clamp, which would hide a difference.
            if (round % 3 == 0)
                r.Play(*mono, PlayParams{.volume = 0.1f, .pitch = 0.6f + 0.1f * float(round % 9)});
            if (round % 5 == 0)
                r.Play(*shortClip, PlayParams{.bus = AudioBus::UI, .volume = 0.2f, .pitch = 1.7f});
            if (round == 1) loop = r.Play(*stereo, PlayParams{.loop = true, .fadeIn = 0.2f});
            if (round == 2)
                music = r.Play(*mono, PlayParams{.bus = AudioBus::Music, .pitch = 1.3f, .loop = true});
            // Live retuning, a slow-motion stretch and a pause of the game clock, a fade-out.
            r.Send(AudioCommand::Kind::SetPitch, loop, 0.5f + 0.25f * float(round % 7));
            r.Send(AudioCommand::Kind::SetVolume, music, 0.2f + 0.02f * float(round % 4), 0.05f);
            r.Send(AudioCommand::Kind::SetPan, loop, float(round % 3) - 1);
            if (round == 10) r.Send(AudioCommand::Kind::BusTimeScale, 0, 0.3f);
            if (round == 18) r.Send(AudioCommand::Kind::BusTimeScale, 0, 0);
            if (round == 24) r.Send(AudioCommand::Kind::BusTimeScale, 0, 1.6f);
            if (round == 30) r.Send(AudioCommand::Kind::Stop, music, 0, 0.1f);
        });
        if (ids.size() < heard.nextId)
            for (uint32_t id = uint32_t(ids.size()) + 1; id <= heard.nextId; ++id)
                ids.push_back(id);
        step(frameCounts[size_t(round) % frameCounts.size()]);
        if (HasFatalFailure()) return;
    }
    ASSERT_GT(heard.mixer.playingVoices(), 1);
    std::vector<float> a(2 * 4800), b(2 * 4800);
    heard.mixer.Render(a.data(), 4800);
    silent.mixer.Render(b.data(), 4800);
    float worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    EXPECT_LT(worst, 1e-5f);
    EXPECT_GT(Peak(a), 0.05f) << "the comparison heard something";
    EXPECT_LT(Peak(a), 0.99f) << "nothing was clamped";
}

// The device thread renders while the main thread steers: neither waits for the other, and every
// command arrives (the ring only refuses when full, and the producer retries here).
TEST(MixerTest, TheOutputThreadAndTheGameThreadNeverWaitForEachOther) {
    auto clip = Sine(220, 0.05f);
    Rig rig(8);
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<float> out(256 * 2);
        while (!done.load())
            rig.mixer.Render(out.data(), 256);
    });
    uint32_t last = 0;
    for (int i = 0; i < 20000; ++i) {
        AudioCommand c;
        c.kind = i % 3 == 0 ? AudioCommand::Kind::Play : AudioCommand::Kind::SetPitch;
        c.id = c.kind == AudioCommand::Kind::Play ? ++rig.nextId : rig.nextId;
        c.clip = clip.get();
        c.value = 1 + float(i % 7) * 0.1f;
        while (!rig.mixer.Submit(c))
            std::this_thread::yield();
        last = rig.nextId;
    }
    const uint64_t submitted = rig.mixer.framesMixed();
    while (rig.mixer.framesMixed() < submitted + RATE)
        std::this_thread::yield(); // a second more of audio
    done = true;
    device.join();
    EXPECT_FALSE(rig.mixer.IsPlaying(last)) << "the last one-shot was heard and ended";
    EXPECT_LE(rig.mixer.playingVoices(), Mixer::MAX_VOICES);
}

} // namespace
