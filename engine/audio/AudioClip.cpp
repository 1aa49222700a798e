/*
 * Decodes whole WAV or Ogg Vorbis files from memory into clips of 16-bit samples, keeping the
 * file's own rate and channel count. Both loaders copy the library's output into the clip and free
 * the library's buffer on every path. A failure returns null with the reason in `error`, so no
 * half-filled clip gets out.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

int16_t AudioClip::ToSample(float value) {
    // Clamped while still a long: 1.0 scales to 32768, one more than int16_t holds, and becomes
    // 32767, while -1.0 fits exactly as -32768.
    return int16_t(std::clamp(std::lround(value * 32768.f), -32768L, 32767L));
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<unsigned char>& bytes, std::string name,
                                              std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // SDL refuses an empty buffer, so a file of no bytes ends here.
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close `rw` even when loading fails.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Uint8, void (*)(Uint8*)> wav(buffer, SDL_FreeWAV);
    if (spec.channels < 1 || spec.channels > 2) {
        error = "only mono and stereo sounds are supported";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = spec.channels;
    clip->sampleRate = spec.freq;
    if (spec.format == AUDIO_S16SYS) {
        // The shipped sounds: taken as they are.
        clip->samples.resize(length / sizeof(int16_t));
        // Copies the rounded-down size, so an odd last byte is dropped.
        std::memcpy(clip->samples.data(), buffer, clip->samples.size() * sizeof(int16_t));
        return clip;
    }
    // Any other sample format is converted once, at the file's own rate.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels,
                          spec.freq) < 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for growth: 1000 bytes of 8-bit samples
    // become 2000.
    std::vector<Uint8> work(size_t(length) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(work.data(), buffer, length);
    wav.reset();
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // `len_cvt` is the converted size in bytes, set only when a conversion ran.
    const int outBytes = cvt.needed ? cvt.len_cvt : int(length);
    clip->samples.resize(size_t(outBytes) / sizeof(int16_t));
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(int16_t));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromOgg(const std::vector<unsigned char>& bytes, std::string name,
                                              std::string& error) {
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &decoded);
    // The decoder allocates with malloc, hence free.
    std::unique_ptr<short, void (*)(void*)> owned(decoded, std::free);
    if (frames < 0 || !decoded) {
        error = "not an Ogg Vorbis file";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        error = "only mono and stereo sounds are supported";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->sampleRate = rate;
    // `frames` counts samples per channel: 1000 stereo frames are 2000 values.
    clip->samples.assign(decoded, decoded + size_t(frames) * size_t(channels));
    return clip;
}

} // namespace engine
