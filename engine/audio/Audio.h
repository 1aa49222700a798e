#pragma once
#include "engine/audio/AudioTypes.h"
#include "engine/platform/PlatformWindow.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Application;
class AudioOutput;
class Mixer;
struct AudioClip;

// The game's way to sound: clips by resource path ("ResAB/Sounds/Gem" is assets/ResAB/Sounds/Gem.wav),
// voices started and steered by handle, bus and master volumes, one music track at a time.
// Main thread only. Without Start it mixes into a silent output, so it always answers.
class Audio {
public:
    struct Options {
        bool useDevice = true; // false: the silent output (headless runs)
        int sampleRate = 48000;
        int bufferFrames = 512;
        int voiceBudget = 24;
    };

    static Audio& Get();

    // Opens SDL's device, the recording output (RecordTo), or the silent output when asked or when
    // there is no device; says which in one info line. Replaces whatever output and voices there were.
    void Start(const Options& options);
    // Stops the device (or closes the recording); clips stay loaded.
    void Shutdown();
    const std::string& outputDescription() const;
    bool hasDevice() const;

    // Cached for the process; a missing or unreadable file is logged once and gives null.
    std::shared_ptr<const AudioClip> LoadClip(std::string_view resourcePath);

    SoundHandle Play(std::string_view resourcePath, const PlayParams& params = {});
    SoundHandle Play(const std::shared_ptr<const AudioClip>& clip, const PlayParams& params = {});
    // Volume and pitch may change every frame: the mixer ramps between the values.
    void SetVolume(SoundHandle sound, float volume, float fadeSeconds = 0);
    void SetPitch(SoundHandle sound, float pitch);
    void SetPan(SoundHandle sound, float pan);
    void Stop(SoundHandle sound, float fadeSeconds = 0.03f);
    void StopAll(float fadeSeconds = 0.05f);
    bool IsPlaying(SoundHandle sound) const;

    void SetBusVolume(AudioBus bus, float volume, float fadeSeconds = 0.1f);
    float busVolume(AudioBus bus) const { return m_busVolumes[size_t(bus)]; }
    // 0 silences everything and keeps the device open.
    void SetMasterVolume(float volume);
    float masterVolume() const { return m_masterVolume; }

    // Crossfades to the given looping track on the music bus; the same track keeps playing.
    void PlayMusic(std::string_view resourcePath, float volume = 1, float crossfadeSeconds = 1);
    void StopMusic(float fadeSeconds = 1);
    const std::string& currentMusic() const { return m_musicPath; }

    // Once a frame: the game clock's rate for the effects bus (0 holds them), and the silent
    // output's share of mixing for the frame's real duration.
    void Update(float unscaledDeltaTime, float timeScale);

    uint64_t mixedFrames() const;
    int sampleRate() const;
    int playingVoices() const;
    uint64_t clippedSamples() const;
    // Moves a frame-pumped output on by `frames` at once (tests and benchmarks).
    void RenderSilent(int frames);
    // From the next Start, the mix goes to this file instead of a device (raw stereo float at the
    // sample rate), pumped by the frame loop: as fast as the frames run, and with frames of a fixed
    // length (--headless) the same samples for the same run. Empty: a device again.
    void RecordTo(std::string path);

    ~Audio();

private:
    Audio();
    void Submit(const struct AudioCommand& c);
    void SyncGameClock(float timeScale);

    std::unique_ptr<Mixer> m_mixer;
    std::unique_ptr<AudioOutput> m_output;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> m_clips;
    std::vector<std::shared_ptr<const AudioClip>> m_retained; // clips handed in directly
    uint32_t m_nextId = 0;
    float m_masterVolume = 1;
    float m_busVolumes[AUDIO_BUS_COUNT] = {1, 1, 1};
    float m_lastTimeScale = 1;
    double m_silentFrameDebt = 0;
    SoundHandle m_music;
    std::string m_musicPath;
    std::string m_recordPath;
    bool m_droppedLogged = false;
};

// Drives Audio::Update at the end of every frame.
class AudioSystem : public EngineSystem {
public:
    void EndOfFrame() override;
};

// Starts audio for the program (the device, or the silent output with --headless) and adds the
// system that drives it.
void StartAudio(Application& app, bool headless);
void StopAudio(Application& app);

} // namespace engine
