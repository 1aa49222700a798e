#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <cstring>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<unsigned char>& bytes, std::string name,
                                              std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        error = SDL_GetError();
        return nullptr;
    }
    if (spec.channels < 1 || spec.channels > 2) {
        SDL_FreeWAV(buffer);
        error = "only mono and stereo sounds are supported";
        return nullptr;
    }
    // Converted once to float at the file's own rate: the mixer resamples on the fly anyway.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels,
                          spec.freq) < 0) {
        SDL_FreeWAV(buffer);
        error = SDL_GetError();
        return nullptr;
    }
    std::vector<Uint8> work(size_t(length) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = SDL_GetError();
        return nullptr;
    }
    int outBytes = cvt.needed ? cvt.len_cvt : int(length);
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = spec.channels;
    clip->sampleRate = spec.freq;
    clip->samples.resize(size_t(outBytes) / sizeof(float));
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
    return clip;
}

} // namespace engine
