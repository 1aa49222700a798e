#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Decoded sound data: float samples, interleaved when stereo, at the file's own rate (the mixer
// resamples while it plays). Immutable once loaded, so the audio thread reads it without locks.
struct AudioClip {
    std::string name;
    int channels = 1;
    int sampleRate = 44100;
    std::vector<float> samples;

    long frames() const { return channels > 0 ? long(samples.size()) / channels : 0; }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }

    // A RIFF/WAVE file held in memory (PCM 8, 16 or 32 bit, or float). Null, with the reason in
    // `error`, when it cannot be read.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<unsigned char>& bytes, std::string name,
                                              std::string& error);
};

} // namespace engine
