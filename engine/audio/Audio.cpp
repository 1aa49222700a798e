#include "engine/audio/Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/Mixer.h"
#include "engine/content/Resources.h"
#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

#include <algorithm>

namespace engine {

namespace {
// Music and loops get the most important voices; the interface must never be cut by a gem chime.
constexpr int MUSIC_PRIORITY = 100;
} // namespace

Audio& Audio::Get() {
    static Audio audio;
    return audio;
}

// Both pointers are filled from the start, so calls made before Start have a mixer to queue into
// and an output to ask.
Audio::Audio() : m_mixer(std::make_unique<Mixer>()), m_output(MakeSilentAudioOutput("not started")) {}

Audio::~Audio() {
    m_output.reset(); // the device thread stops before the mixer it pulls from goes
}

void Audio::Start(const Options& options) {
    m_output.reset();
    m_mixer = std::make_unique<Mixer>(options.sampleRate, options.voiceBudget);
    m_mixer->SetIdsIssuedBefore(m_nextId);
    m_music = {};
    m_musicPath.clear();
    m_silentFrameDebt = 0;
    m_lastTimeScale = 1;
    // The new mixer starts from unity: push what the game already set.
    for (int b = 0; b < AUDIO_BUS_COUNT; ++b)
        SetBusVolume(AudioBus(b), m_busVolumes[b], 0);
    SetMasterVolume(m_masterVolume);
    std::string reason = "--headless";
    if (!m_recordPath.empty()) {
        std::string error;
        m_output = OpenRecordingAudioOutput(m_recordPath, error);
        if (!m_output) reason = "cannot record: " + error;
    } else if (options.useDevice) {
        std::string error;
        m_output = OpenSdlAudioOutput(*m_mixer, options.sampleRate, options.bufferFrames, error);
        if (!m_output) reason = "no audio device: " + error;
    }
    if (!m_output) m_output = MakeSilentAudioOutput(reason);
    Log::Info("Audio output: " + m_output->description());
}

void Audio::Shutdown() {
    // A recording is closed whole here too: a process may end without running destructors.
    m_output = MakeSilentAudioOutput("shut down");
}

const std::string& Audio::outputDescription() const {
    return m_output->description();
}
bool Audio::hasDevice() const {
    return m_output && m_output->pulledByDevice();
}

void Audio::Submit(const AudioCommand& c) {
    // The push comes first in the condition, so it happens on each call; the flag only limits the
    // warning to the first drop, and Start does not reset it.
    if (m_mixer->Submit(c) || m_droppedLogged) return;
    m_droppedLogged = true;
    Log::Warning("Audio: the command ring is full, sound commands are dropped");
}

std::shared_ptr<const AudioClip> Audio::LoadClip(std::string_view resourcePath) {
    if (auto it = m_clips.find(resourcePath); it != m_clips.end()) return it->second;
    std::shared_ptr<const AudioClip> clip;
    // The desktop ships WAV; the browser build packs the same sounds as Ogg Vorbis, a sixth the size.
    auto file = Resources::Resolve(resourcePath, {".wav", ".ogg"});
    if (!file) {
        Log::Warning("Sound not found: " + std::string(resourcePath));
    } else {
        std::vector<unsigned char> bytes;
        ReadFileBytes(*file, bytes); // nothing read: the decoder says what is wrong
        std::string error;
        clip = file->extension() == ".ogg" ? AudioClip::FromOgg(bytes, std::string(resourcePath), error)
                                           : AudioClip::FromWav(bytes, std::string(resourcePath), error);
        if (!clip) Log::Warning("Sound " + std::string(resourcePath) + " cannot be read: " + error);
    }
    m_clips.emplace(std::string(resourcePath), clip);
    return clip;
}

SoundHandle Audio::Play(std::string_view resourcePath, const PlayParams& params) {
    return Play(LoadClip(resourcePath), params);
}

SoundHandle Audio::Play(const std::shared_ptr<const AudioClip>& clip, const PlayParams& params) {
    // The empty handle tells the caller nothing was started; SetVolume, SetPitch, SetPan and Stop
    // ignore it.
    if (!clip || clip->frames() == 0) return {};
    // A sound started in the frame that paused or resumed the game must hear the new clock.
    SyncGameClock(Time::timeScale());
    // The mixer holds a plain pointer: the clip must outlive every voice, so it is kept for good.
    if (std::none_of(m_clips.begin(), m_clips.end(), [&](const auto& kv) { return kv.second == clip; }) &&
        std::find(m_retained.begin(), m_retained.end(), clip) == m_retained.end())
        m_retained.push_back(clip);
    AudioCommand c;
    c.kind = AudioCommand::Kind::Play;
    // Incremented before use, so the first sound gets id 1 and 0 keeps meaning "no sound".
    c.id = ++m_nextId;
    c.clip = clip.get();
    c.params = params;
    Submit(c);
    return SoundHandle{c.id};
}

namespace {
// A command aimed at one playing sound.
AudioCommand SoundCommand(AudioCommand::Kind kind, SoundHandle sound, float value, float seconds) {
    AudioCommand c;
    c.kind = kind;
    c.id = sound.id;
    c.value = value;
    c.seconds = seconds;
    return c;
}
} // namespace

void Audio::SetVolume(SoundHandle sound, float volume, float fadeSeconds) {
    if (sound) Submit(SoundCommand(AudioCommand::Kind::SetVolume, sound, volume, fadeSeconds));
}

void Audio::SetPitch(SoundHandle sound, float pitch) {
    if (sound) Submit(SoundCommand(AudioCommand::Kind::SetPitch, sound, pitch, 0));
}

void Audio::SetPan(SoundHandle sound, float pan) {
    if (sound) Submit(SoundCommand(AudioCommand::Kind::SetPan, sound, pan, 0));
}

void Audio::Stop(SoundHandle sound, float fadeSeconds) {
    if (sound) Submit(SoundCommand(AudioCommand::Kind::Stop, sound, 0, fadeSeconds));
}

void Audio::StopAll(float fadeSeconds) {
    AudioCommand c;
    c.kind = AudioCommand::Kind::StopAll;
    c.seconds = fadeSeconds;
    Submit(c);
    // Forgetting the track makes the next PlayMusic start it afresh, even while the old voice is
    // still fading out and counts as playing.
    m_music = {};
    m_musicPath.clear();
}

bool Audio::IsPlaying(SoundHandle sound) const {
    return m_mixer->IsPlaying(sound.id);
}

void Audio::SetBusVolume(AudioBus bus, float volume, float fadeSeconds) {
    // Kept here as well as sent, because busVolume reads it and Start pushes it into a new mixer.
    m_busVolumes[size_t(bus)] = std::max(0.f, volume);
    AudioCommand c;
    c.kind = AudioCommand::Kind::BusVolume;
    c.bus = uint8_t(bus);
    c.value = volume;
    c.seconds = fadeSeconds;
    Submit(c);
}

void Audio::SetMasterVolume(float volume) {
    m_masterVolume = std::clamp(volume, 0.f, 1.f);
    AudioCommand c;
    c.kind = AudioCommand::Kind::MasterVolume;
    c.value = m_masterVolume;
    Submit(c);
}

void Audio::PlayMusic(std::string_view resourcePath, float volume, float crossfadeSeconds) {
    // The path alone is not enough: if the music voice was stolen or stopped, the same track has
    // to be started again.
    if (m_musicPath == resourcePath && IsPlaying(m_music)) {
        SetVolume(m_music, volume, crossfadeSeconds);
        return;
    }
    // The old track fades out while the new one fades in over the same time. With no track playing
    // the handle is empty and Stop does nothing.
    Stop(m_music, crossfadeSeconds);
    PlayParams p;
    p.bus = AudioBus::Music;
    p.loop = true;
    p.volume = volume;
    p.priority = MUSIC_PRIORITY;
    p.fadeIn = crossfadeSeconds;
    m_music = Play(resourcePath, p);
    // If the clip could not be loaded, the path stays empty, so currentMusic does not name a track
    // that was never started.
    m_musicPath = m_music ? std::string(resourcePath) : std::string();
}

void Audio::StopMusic(float fadeSeconds) {
    Stop(m_music, fadeSeconds);
    m_music = {};
    m_musicPath.clear();
}

// Queues a command only when the rate changed, so calling it each frame and before each Play is
// cheap. A rate of 0.5 becomes 0.4 + 0.6 * 0.5 = 0.7, and 0.1 becomes 0.46; from 1 upwards it
// passes unchanged.
void Audio::SyncGameClock(float timeScale) {
    if (timeScale == m_lastTimeScale) return;
    m_lastTimeScale = timeScale;
    AudioCommand c;
    c.kind = AudioCommand::Kind::BusTimeScale;
    c.bus = uint8_t(AudioBus::Effects);
    // Slow motion deepens the effects without taking them all the way down with the clock: at a tenth
    // of the speed they still sound like cars, not like rumble. A stopped clock holds them.
    c.value = timeScale <= 0 ? 0.f : timeScale >= 1 ? timeScale : 0.4f + 0.6f * timeScale;
    Submit(c);
}

void Audio::Update(float unscaledDeltaTime, float timeScale) {
    SyncGameClock(timeScale);
    if (m_output->pulledByDevice()) return;
    m_silentFrameDebt += double(std::max(0.f, unscaledDeltaTime)) * m_mixer->sampleRate();
    int frames = int(m_silentFrameDebt);
    // The fraction is carried over so the silent clock does not drift. At 48000 Hz a frame of
    // 0.0101 s is 484.8 samples: 484 now with 0.8 kept, then 485.6, so 485.
    m_silentFrameDebt -= frames;
    RenderSilent(frames);
}

void Audio::RenderSilent(int frames) {
    if (m_output->pulledByDevice() || frames <= 0) return;
    m_output->Pump(*m_mixer, frames);
}

void Audio::RecordTo(std::string path) {
    m_recordPath = std::move(path);
}

uint64_t Audio::mixedFrames() const {
    return m_mixer->framesMixed();
}
int Audio::sampleRate() const {
    return m_mixer->sampleRate();
}
int Audio::playingVoices() const {
    return m_mixer->playingVoices();
}
uint64_t Audio::clippedSamples() const {
    return m_mixer->clippedSamples();
}

void AudioSystem::EndOfFrame() {
    // The real duration moves the silent mixer on even while the game is paused; the time scale
    // only steers the effects bus.
    Audio::Get().Update(Time::unscaledDeltaTime(), Time::timeScale());
}

namespace {
AudioSystem& System() {
    // One static object, so StopAudio removes the same pointer that StartAudio added.
    static AudioSystem system;
    return system;
}
} // namespace

void StartAudio(Application& app, bool headless) {
    Audio::Options options;
    options.useDevice = !headless;
    Audio::Get().Start(options);
    app.AddSystem(&System());
}

void StopAudio(Application& app) {
    app.RemoveSystem(&System());
    Audio::Get().Shutdown();
}

} // namespace engine
