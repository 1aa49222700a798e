#pragma once
#include <memory>
#include <string>

namespace engine {

class Mixer;

// Where the mix goes. A device output pulls from the mixer on its own audio thread; the silent and
// the recording outputs are pumped by the frame loop, so the mixer's clock, voice lifetimes and
// everything that reads them run the same with or without speakers.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual bool pulledByDevice() const = 0;
    virtual const std::string& description() const = 0;
    // Outputs the frame loop pumps: the mix moves on by `frames`.
    virtual void Pump(Mixer& mixer, int frames) { (void)mixer, (void)frames; }
};

// SDL's audio device (whatever driver SDL picks or SDL_AUDIODRIVER names), stereo float. Null, with
// the reason in `error`, when no device can be opened.
std::unique_ptr<AudioOutput> OpenSdlAudioOutput(Mixer& mixer, int sampleRate, int bufferFrames,
                                                std::string& error);

std::unique_ptr<AudioOutput> MakeSilentAudioOutput(std::string reason);

// Pumped like the silent output, but every sample is mixed and written to `path` as raw stereo float
// at the mixer's rate: a recording made as fast as the frames run, the same for the same run. Null,
// with the reason in `error`, when the file cannot be written.
std::unique_ptr<AudioOutput> OpenRecordingAudioOutput(const std::string& path, std::string& error);

} // namespace engine
