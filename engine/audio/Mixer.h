#pragma once
#include "engine/audio/AudioTypes.h"
#include "engine/audio/SpscQueue.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace engine {

struct AudioClip;

// What the main thread asks of the mixer. Plain values only: they cross threads through a ring.
struct AudioCommand {
    enum class Kind : uint8_t {
        Play,
        SetVolume,
        SetPitch,
        SetPan,
        Stop,
        BusVolume,
        BusTimeScale,
        MasterVolume,
        StopAll
    };
    Kind kind = Kind::Play;
    uint8_t bus = 0;
    uint32_t id = 0;
    const AudioClip* clip = nullptr;
    PlayParams params{};
    float value = 0;
    float seconds = 0;
};

// The software mixer: voices playing clips with live pitch (resampled), volume and pan, summed into
// three buses and a master gain, stereo float out. Every gain and pitch change is ramped, so no
// setting ever clicks. The main thread only Submits; Render runs wherever the output lives (the
// device's audio thread, or the main thread for the outputs the frame loop pumps) and never locks or
// allocates.
class Mixer {
public:
    static constexpr int MAX_VOICES = 40; // the budget plus room for stolen voices to fade out
    static constexpr int BLOCK = 128;     // frames per ramp step (2.7 ms at 48 kHz)

    explicit Mixer(int sampleRate = 48000, int voiceBudget = 24);

    int sampleRate() const { return m_sampleRate; }
    int voiceBudget() const { return m_voiceBudget; }

    // Before any output runs: ids up to this one belong to an earlier mixer and are never playing here.
    void SetIdsIssuedBefore(uint32_t id) { m_lastPlayConsumed.store(id, std::memory_order_release); }

    // Main thread. False when the command ring is full (the command is dropped).
    bool Submit(const AudioCommand& command);

    // Output side: applies pending commands, then writes `frames` stereo frames (interleaved L R).
    void Render(float* out, int frames);
    // As Render, for an output nobody hears: every voice, ramp and clock moves on as in Render, and
    // no samples are made (nor clipped ones counted).
    void Advance(int frames);

    // Readable from the main thread at any time.
    bool IsPlaying(uint32_t id) const;
    uint64_t framesMixed() const { return m_framesMixed.load(std::memory_order_acquire); }
    int playingVoices() const { return m_playingVoices.load(std::memory_order_relaxed); }
    // Samples the final safety clamp had to cut; a balanced mix keeps this at 0.
    uint64_t clippedSamples() const { return m_clipped.load(std::memory_order_relaxed); }

private:
    struct Ramp {
        float value = 0, target = 0, rate = 1; // rate: change per second
        float Advance(float dt);               // returns the value at the end of the step
    };
    struct Voice {
        const AudioClip* clip = nullptr;
        uint32_t id = 0;
        uint64_t startOrder = 0;
        AudioBus bus = AudioBus::Effects;
        int priority = 0;
        bool loop = false;
        bool stopping = false;
        double position = 0; // in source frames
        Ramp gain, pitch, pan;
    };
    struct Bus {
        Ramp gain{1, 1, 10};
        Ramp speed{1, 1, 20}; // the game clock's rate (effects only)
        Ramp hold{1, 1, 40};  // fades the bus out while its clock stands still
    };

    void Apply(const AudioCommand& c);
    void StartVoice(const AudioCommand& c);
    Voice* Find(uint32_t id);
    // A voice's gains, steps through its clip (source frames per output frame) and pan at the start
    // and end of one block.
    struct VoiceBlock {
        float g0, g1, s0, s1, panL, panR;
    };
    void Run(float* out, int frames); // out null: Advance
    VoiceBlock StepRamps(Voice& v, int frames, float busGain0, float busGain1, float speed);
    void MixVoice(Voice& v, const VoiceBlock& b, float* out, int frames);
    void SkipVoice(Voice& v, const VoiceBlock& b, int frames);
    static void EndVoice(Voice& v, double position);
    void Free(int slot);

    int m_sampleRate;
    int m_voiceBudget;
    SpscQueue<AudioCommand, 1024> m_commands;
    std::array<Voice, MAX_VOICES> m_voices{};
    std::array<std::atomic<uint32_t>, MAX_VOICES> m_slotIds{};
    std::array<Bus, AUDIO_BUS_COUNT> m_buses{};
    Ramp m_master{1, 1, 20};
    uint64_t m_startCounter = 0;
    std::atomic<uint32_t> m_lastPlayConsumed{0};
    std::atomic<uint64_t> m_framesMixed{0};
    std::atomic<int> m_playingVoices{0};
    std::atomic<uint64_t> m_clipped{0};
};

} // namespace engine
