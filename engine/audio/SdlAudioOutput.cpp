#include "engine/audio/AudioOutput.h"
#include "engine/audio/Mixer.h"

#include <SDL.h>
#include <fmt/format.h>

namespace engine {

namespace {

class SdlAudioOutput final : public AudioOutput {
public:
    SdlAudioOutput(SDL_AudioDeviceID device, std::string description)
        : m_device(device), m_description(std::move(description)) {}
    ~SdlAudioOutput() override {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool pulledByDevice() const override { return true; }
    const std::string& description() const override { return m_description; }

private:
    SDL_AudioDeviceID m_device;
    std::string m_description;
};

// Runs on SDL's audio thread. SDL holds its device lock around this call; the main thread never
// takes that lock (it talks to the mixer through its command ring only).
void Pull(void* userdata, Uint8* stream, int length) {
    static_cast<Mixer*>(userdata)->Render(reinterpret_cast<float*>(stream), length / int(2 * sizeof(float)));
}

class SilentAudioOutput final : public AudioOutput {
public:
    explicit SilentAudioOutput(std::string description) : m_description(std::move(description)) {}
    bool pulledByDevice() const override { return false; }
    const std::string& description() const override { return m_description; }
    // Nobody hears it: the mixer moves on without making samples.
    void Pump(Mixer& mixer, int frames) override { mixer.Advance(frames); }

private:
    std::string m_description;
};

} // namespace

std::unique_ptr<AudioOutput> OpenSdlAudioOutput(Mixer& mixer, int sampleRate, int bufferFrames,
                                                std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(bufferFrames);
    want.callback = &Pull;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes, the mixer always sees this format.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    auto out = std::make_unique<SdlAudioOutput>(
        device, fmt::format("SDL device ({} driver), {} Hz stereo, {}-frame buffer",
                            driver ? driver : "unknown", have.freq, have.samples));
    SDL_PauseAudioDevice(device, 0);
    return out;
}

std::unique_ptr<AudioOutput> MakeSilentAudioOutput(std::string reason) {
    return std::make_unique<SilentAudioOutput>("silent (" + reason + ")");
}

} // namespace engine
