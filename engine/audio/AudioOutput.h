#pragma once
#include <memory>
#include <string>

namespace engine {

class Mixer;

// Where the mix goes. A device output pulls from the mixer on its own audio thread; the silent
// output is pumped by the frame loop so the mixer's clock, voice lifetimes and everything that
// reads them run the same with or without speakers.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual bool pulledByDevice() const = 0;
    virtual const std::string& description() const = 0;
};

// SDL's audio device (whatever driver SDL picks or SDL_AUDIODRIVER names), stereo float. Null, with
// the reason in `error`, when no device can be opened.
std::unique_ptr<AudioOutput> OpenSdlAudioOutput(Mixer& mixer, int sampleRate, int bufferFrames,
                                                std::string& error);

std::unique_ptr<AudioOutput> MakeSilentAudioOutput(std::string reason);

} // namespace engine
