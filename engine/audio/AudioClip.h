#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Decoded sound data: 16-bit samples, as the sounds are shipped, interleaved when stereo, at the
// file's own rate. The mixer turns them into float and resamples while it plays, so a clip costs
// half the memory a float copy would. Immutable once loaded, so the audio thread reads it without
// locks.
struct AudioClip {
    static constexpr float SCALE = 1.f / 32768; // sample value → -1 … +1

    std::string name;
    int channels = 1;
    int sampleRate = 44100;
    std::vector<int16_t> samples;

    long frames() const { return channels > 0 ? long(samples.size()) / channels : 0; }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
    float sample(size_t i) const { return float(samples[i]) * SCALE; }

    // -1 … +1 to the stored sample, rounded and clamped.
    static int16_t ToSample(float value);

    // A RIFF/WAVE file held in memory (PCM 8, 16 or 32 bit, or float; wider samples are kept at 16
    // bits). Null, with the reason in `error`, when it cannot be read.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<unsigned char>& bytes, std::string name,
                                              std::string& error);
    // An Ogg Vorbis file held in memory, decoded whole (the browser build ships its sounds so).
    static std::shared_ptr<AudioClip> FromOgg(const std::vector<unsigned char>& bytes, std::string name,
                                              std::string& error);
};

} // namespace engine
