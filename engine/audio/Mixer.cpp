/*
 * Mixes the playing voices into stereo float, or only moves them on in time when nobody listens.
 * The game side queues commands with Submit; Run, behind both Render and Advance, applies them all
 * and then goes through the frames in blocks, stepping the ramps of master, buses and voices once
 * per block. A voice is in use while its clip is set, and it leaves by being marked stopping and
 * reaching zero gain. Slot ids, the last consumed id and the counters are atomics, so the game
 * side can read them while the output side works.
 */
#include "engine/audio/Mixer.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float DEFAULT_GAIN_RATE = 1 / 0.015f; // a full swing of volume takes 15 ms
constexpr float STEAL_FADE = 0.006f;
constexpr float INSTANT = 1e6f; // pitch and pan reach their target within one block
} // namespace

// Moves at most rate * dt towards the target and lands on it exactly instead of overshooting: at 2
// per second over 0.1 s, 0.9 heading for 1 becomes 1, not 1.1. Run relies on this when it waits
// for a gain to reach zero.
float Mixer::Ramp::Advance(float dt) {
    float step = rate * dt;
    if (std::fabs(target - value) <= step)
        value = target;
    else
        value += target > value ? step : -step;
    return value;
}

Mixer::Mixer(int sampleRate, int voiceBudget)
    : m_sampleRate(sampleRate > 0 ? sampleRate : 48000),
      m_voiceBudget(std::clamp(voiceBudget, 1, MAX_VOICES - 8)) {
    for (auto& s : m_slotIds)
        s.store(0, std::memory_order_relaxed);
}

bool Mixer::Submit(const AudioCommand& command) {
    return m_commands.Push(command);
}

bool Mixer::IsPlaying(uint32_t id) const {
    if (id == 0) return false;
    // Not yet seen by the output side: it is about to play.
    if (id > m_lastPlayConsumed.load(std::memory_order_acquire)) return true;
    // A voice that is fading out still counts as playing, because its slot id is cleared only when
    // the voice is freed.
    for (const auto& s : m_slotIds)
        if (s.load(std::memory_order_relaxed) == id) return true;
    return false;
}

Mixer::Voice* Mixer::Find(uint32_t id) {
    if (id == 0) return nullptr;
    for (auto& v : m_voices)
        if (v.clip && v.id == id) return &v;
    return nullptr;
}

void Mixer::Free(int slot) {
    m_voices[size_t(slot)] = Voice{};
}

void Mixer::StartVoice(const AudioCommand& c) {
    // Done before any early return: a sound that is turned away must also stop counting as "about
    // to play" in IsPlaying.
    m_lastPlayConsumed.store(std::max(m_lastPlayConsumed.load(std::memory_order_relaxed), c.id),
                             std::memory_order_release);
    if (!c.clip || c.clip->frames() == 0) return;
    int sounding = 0;
    int victim = -1;
    for (int i = 0; i < MAX_VOICES; ++i) {
        const Voice& v = m_voices[size_t(i)];
        // Voices already fading out neither use up the budget nor qualify as a victim.
        if (!v.clip || v.stopping) continue;
        ++sounding;
        if (victim < 0) {
            victim = i;
            continue;
        }
        // The least important, then the quietest, then the oldest goes first.
        const Voice& w = m_voices[size_t(victim)];
        // Loudness is compared by target, so a sound still fading in is judged by the volume it is
        // heading for.
        if (v.priority != w.priority ? v.priority < w.priority
                                     : (v.gain.target != w.gain.target ? v.gain.target < w.gain.target
                                                                       : v.startOrder < w.startOrder))
            victim = i;
    }
    if (sounding >= m_voiceBudget) {
        // Equal priority gives way: a new sound at 50 replaces a voice at 50, but is dropped if
        // the least important one has 100.
        if (victim < 0 || m_voices[size_t(victim)].priority > c.params.priority) return;
        Voice& old = m_voices[size_t(victim)];
        // The victim fades in its own slot while the new sound takes a free one, so for a moment
        // more voices than the budget are in use.
        old.stopping = true;
        old.gain.target = 0;
        old.gain.rate = 1 / STEAL_FADE;
    }
    int slot = -1;
    for (int i = 0; i < MAX_VOICES && slot < 0; ++i)
        if (!m_voices[size_t(i)].clip) slot = i;
    if (slot < 0) slot = victim; // no room left for a fade: cut the stolen voice
    // Every slot is taken by a voice fading out, so there is nothing to cut and the new sound is
    // not played.
    if (slot < 0) return;
    Voice& v = m_voices[size_t(slot)];
    v = Voice{};
    v.clip = c.clip;
    v.id = c.id;
    v.startOrder = ++m_startCounter;
    v.bus = c.params.bus;
    v.priority = c.params.priority;
    v.loop = c.params.loop;
    float volume = std::max(0.f, c.params.volume);
    v.gain = {0, volume, c.params.fadeIn > 0 ? 1 / c.params.fadeIn : DEFAULT_GAIN_RATE};
    // Attacks of one-shots are in the data; only a fade-in asks for a ramp from silence.
    if (c.params.fadeIn <= 0 && !c.params.loop) v.gain.value = volume;
    // The lower bound keeps the pitch positive, so a voice never steps backwards; the end checks
    // in MixVoice and SkipVoice depend on that.
    float pitch = std::clamp(c.params.pitch, 0.05f, 8.f);
    v.pitch = {pitch, pitch, INSTANT};
    float pan = std::clamp(c.params.pan, -1.f, 1.f);
    v.pan = {pan, pan, INSTANT};
    m_slotIds[size_t(slot)].store(c.id, std::memory_order_relaxed);
}

void Mixer::Apply(const AudioCommand& c) {
    using K = AudioCommand::Kind;
    switch (c.kind) {
    case K::Play:
        StartVoice(c);
        break;
    case K::SetVolume:
        // A new target would keep a stopping voice from reaching zero, and its slot would never be
        // freed.
        if (Voice* v = Find(c.id); v && !v->stopping) {
            v->gain.target = std::max(0.f, c.value);
            v->gain.rate = c.seconds > 0 ? std::fabs(v->gain.target - v->gain.value) / c.seconds + 1e-3f
                                         : DEFAULT_GAIN_RATE;
            v->gain.rate = std::max(v->gain.rate, 1.f);
        }
        break;
    case K::SetPitch:
        if (Voice* v = Find(c.id)) v->pitch.target = std::clamp(c.value, 0.05f, 8.f);
        break;
    case K::SetPan:
        if (Voice* v = Find(c.id)) v->pan.target = std::clamp(c.value, -1.f, 1.f);
        break;
    case K::Stop:
        // The voice is only marked here; Run frees it once the gain is down. The 5 ms minimum
        // avoids a division by zero and a hard cut.
        if (Voice* v = Find(c.id)) {
            v->stopping = true;
            v->gain.target = 0;
            v->gain.rate = 1 / std::max(c.seconds, 0.005f);
        }
        break;
    case K::StopAll:
        // Commands run in queue order, so a sound queued after StopAll is untouched.
        for (auto& v : m_voices)
            if (v.clip) {
                v.stopping = true;
                v.gain.target = 0;
                v.gain.rate = 1 / std::max(c.seconds, 0.005f);
            }
        break;
    case K::BusVolume:
        if (c.bus < AUDIO_BUS_COUNT) {
            Ramp& g = m_buses[c.bus].gain;
            g.target = std::max(0.f, c.value);
            // The rate follows the distance, so the fade takes the time asked for: from 1 to 0.25
            // in 0.1 s is 7.5 per second. The lower limit of 0.01 keeps very slow fades moving.
            g.rate = std::max(std::fabs(g.target - g.value) / std::max(c.seconds, 0.005f), 0.01f);
        }
        break;
    case K::BusTimeScale:
        if (c.bus < AUDIO_BUS_COUNT) m_buses[c.bus].speed.target = std::clamp(c.value, 0.f, 4.f);
        break;
    case K::MasterVolume:
        m_master.target = std::max(0.f, c.value);
        break;
    }
}

Mixer::VoiceBlock Mixer::StepRamps(Voice& v, int frames, float busGain0, float busGain1, float speed) {
    const float dt = float(frames) / float(m_sampleRate);
    VoiceBlock b;
    // Each start value is read before Advance overwrites it. This block's end values are the next
    // block's start values, so gain runs on without a jump at the border.
    b.g0 = v.gain.value * busGain0;
    b.g1 = v.gain.Advance(dt) * busGain1;
    // Converts between sample rates: a 44100 Hz clip in a 48000 Hz mix moves 0.91875 clip frames
    // per output frame at pitch 1.
    const float rateRatio = float(v.clip->sampleRate) / float(m_sampleRate);
    b.s0 = v.pitch.value * rateRatio * speed;
    b.s1 = v.pitch.Advance(dt) * rateRatio * speed;
    const float pan = v.pan.Advance(dt);
    // Panning only lowers the far side: 0 gives 1 and 1, 0.5 gives 0.5 left and 1 right, -1 gives
    // 1 left and 0 right.
    b.panL = std::min(1.f, 1 - pan);
    b.panR = std::min(1.f, 1 + pan);
    return b;
}

// Adds the voice to what is already in out, reading between clip frames by linear interpolation.
// On entry the position must lie inside the clip; it starts at 0, and each step past the end
// either wraps it or ends the voice.
void Mixer::MixVoice(Voice& v, const VoiceBlock& b, float* out, int frames) {
    const AudioClip& clip = *v.clip;
    const float g0 = b.g0, g1 = b.g1, s0 = b.s0, s1 = b.s1, panL = b.panL, panR = b.panR;
    const long length = clip.frames();
    const int16_t* data = clip.samples.data();
    constexpr float K = AudioClip::SCALE;
    const bool stereo = clip.channels == 2;
    double pos = v.position;
    const float inv = 1.f / float(frames);
    for (int i = 0; i < frames; ++i) {
        float t = float(i + 1) * inv;
        float gain = g0 + (g1 - g0) * t;
        long i0 = long(pos);
        float frac = float(pos - double(i0));
        long i1 = i0 + 1;
        // After the last frame a loop blends into its first one, while a one-shot blends into
        // silence.
        if (i1 >= length) i1 = v.loop ? 0 : -1;
        float l, r;
        if (stereo) {
            float a0 = float(data[i0 * 2]) * K, b0 = float(data[i0 * 2 + 1]) * K;
            float a1 = i1 >= 0 ? float(data[i1 * 2]) * K : 0.f,
                  b1 = i1 >= 0 ? float(data[i1 * 2 + 1]) * K : 0.f;
            l = a0 + (a1 - a0) * frac;
            r = b0 + (b1 - b0) * frac;
        } else {
            float a0 = float(data[i0]) * K, a1 = i1 >= 0 ? float(data[i1]) * K : 0.f;
            l = r = a0 + (a1 - a0) * frac;
        }
        out[i * 2] += l * gain * panL;
        out[i * 2 + 1] += r * gain * panR;
        pos += double(s0 + (s1 - s0) * t);
        if (pos >= double(length)) {
            if (!v.loop) {
                EndVoice(v, pos);
                return;
            }
            // A remainder, not one subtraction, because a short loop at high pitch can pass its
            // end several times in one step.
            pos = std::fmod(pos, double(length));
        }
    }
    v.position = pos;
}

void Mixer::SkipVoice(Voice& v, const VoiceBlock& b, int frames) {
    // The mixing loop's steps are s0 + (s1 - s0) * (i + 1) / frames for i in [0, frames): their sum
    // in one go. Steps are never negative, so the voice ends in this block exactly when the sum
    // reaches the end.
    const double n = double(frames);
    // With s0 = 1, s1 = 2 and 4 frames the steps are 1.25, 1.5, 1.75 and 2, together 6.5; the
    // formula gives 4 + 1 * 5 / 2 = 6.5.
    double pos = v.position + n * double(b.s0) + double(b.s1 - b.s0) * (n + 1) / 2;
    const double length = double(v.clip->frames());
    if (pos >= length) {
        if (!v.loop) {
            EndVoice(v, pos);
            return;
        }
        pos = std::fmod(pos, length);
    }
    v.position = pos;
}

void Mixer::EndVoice(Voice& v, double position) {
    v.position = position;
    // Stopping with zero gain is the condition on which Run frees the voice at the end of the same
    // block, so its position past the end is never read.
    v.stopping = true;
    v.gain.value = 0;
}

void Mixer::Render(float* out, int frames) {
    Run(out, frames);
}

void Mixer::Advance(int frames) {
    Run(nullptr, frames);
}

void Mixer::Run(float* out, int frames) {
    AudioCommand c;
    // The whole queue is drained before any frame is made, so commands take effect at the start of
    // a call, not partway through it.
    while (m_commands.Pop(c))
        Apply(c);
    if (out) std::fill(out, out + size_t(frames) * 2, 0.f);
    for (int offset = 0; offset < frames; offset += BLOCK) {
        const int n = std::min(BLOCK, frames - offset);
        const float dt = float(n) / float(m_sampleRate);
        const float master0 = m_master.value, master1 = m_master.Advance(dt);
        std::array<float, AUDIO_BUS_COUNT> from{}, to{}, speed{};
        for (int b = 0; b < AUDIO_BUS_COUNT; ++b) {
            Bus& bus = m_buses[size_t(b)];
            from[size_t(b)] = bus.gain.value * bus.hold.value * master0;
            // A stopped bus is also faded to silence: its voices stand still on one sample, which
            // would otherwise sound on as a constant offset.
            bus.hold.target = bus.speed.target > 0.001f ? 1.f : 0.f;
            float s0 = bus.speed.value, s1 = bus.speed.Advance(dt);
            // One speed per block, the mean of its ends: slowing from 1 to 0.8 uses 0.9.
            speed[size_t(b)] = 0.5f * (s0 + s1);
            to[size_t(b)] = bus.gain.Advance(dt) * bus.hold.Advance(dt) * master1;
        }
        for (int i = 0; i < MAX_VOICES; ++i) {
            Voice& v = m_voices[size_t(i)];
            if (!v.clip) continue;
            size_t b = size_t(v.bus);
            const VoiceBlock block = StepRamps(v, n, from[b], to[b], speed[b]);
            if (out)
                MixVoice(v, block, out + size_t(offset) * 2, n);
            else
                SkipVoice(v, block, n);
            // Only the voice's own gain is tested. A muted or held bus therefore keeps its voices,
            // and paused effects go on from where they stood.
            if (v.stopping && v.gain.value <= 0) {
                Free(i);
                m_slotIds[size_t(i)].store(0, std::memory_order_relaxed);
            }
        }
    }
    if (out) {
        uint64_t clipped = 0;
        for (int i = 0; i < frames * 2; ++i) {
            float s = out[i];
            if (s > 1.f || s < -1.f) {
                // Counts samples, not frames, so a frame too loud on both sides adds two.
                ++clipped;
                out[i] = s > 0 ? 1.f : -1.f;
            }
        }
        if (clipped) m_clipped.fetch_add(clipped, std::memory_order_relaxed);
    }
    int playing = 0;
    for (const auto& v : m_voices)
        playing += v.clip != nullptr;
    m_playingVoices.store(playing, std::memory_order_relaxed);
    // Advanced frames count as well, so this clock runs the same with the silent output.
    m_framesMixed.fetch_add(uint64_t(frames), std::memory_order_release);
}

} // namespace engine
