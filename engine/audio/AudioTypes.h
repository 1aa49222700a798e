#pragma once
#include <cstdint>

namespace engine {

// Mixer buses. Effects follow the game clock (slow motion lowers their pitch, a pause holds them);
// music and the interface keep playing on their own.
enum class AudioBus : uint8_t { Music = 0, Effects = 1, UI = 2 };
inline constexpr int AUDIO_BUS_COUNT = 3;

// One playing sound, as the game refers to it. Ids are never reused, so a handle of a sound that
// ended (or was stolen) is simply ignored by every call.
struct SoundHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SoundHandle&) const = default;
};

struct PlayParams {
    AudioBus bus = AudioBus::Effects;
    float volume = 1;
    float pitch = 1;
    float pan = 0; // -1 left … +1 right
    bool loop = false;
    // When every voice is taken, a new sound replaces the least important voice of no higher
    // priority; otherwise it is not played.
    int priority = 50;
    float fadeIn = 0; // seconds; 0 still ramps over a few milliseconds
};

} // namespace engine
