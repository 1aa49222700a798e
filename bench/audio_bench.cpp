// The mixer's cost: 10 ms of audio (480 frames at 48 kHz) with 24 voices of the real sounds, each
// retuned every frame as the cars do. What the device's audio thread pays per 10 ms, and what the
// silent output (headless runs) pays to keep the same voices moving.
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/content/Resources.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

void Mix10msWith24Voices(benchmark::State& state, bool heard) {
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    auto& audio = engine::Audio::Get();
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    for (const char* path : {"ResAB/Sounds/EngineLoop", "ResAB/Sounds/TyreSqueal", "ResAB/Sounds/MusicRace",
                             "ResAB/Sounds/Gem", "ResAB/Sounds/WallCrash", "ResAB/Sounds/Swish"})
        clips.push_back(audio.LoadClip(path));
    engine::Mixer mixer(48000, 24);
    for (int i = 0; i < 24; ++i) {
        engine::AudioCommand c;
        c.kind = engine::AudioCommand::Kind::Play;
        c.id = uint32_t(i + 1);
        c.clip = clips[size_t(i) % clips.size()].get();
        c.params.loop = true;
        c.params.volume = 0.04f;
        c.params.pitch = 0.7f + 0.05f * float(i);
        c.params.pan = float(i % 5) * 0.4f - 0.8f;
        mixer.Submit(c);
    }
    std::vector<float> out(480 * 2);
    int frame = 0;
    for (auto _ : state) {
        // Every voice gets a new pitch and volume, as once per game frame.
        for (uint32_t id = 1; id <= 24; ++id) {
            engine::AudioCommand c;
            c.kind = engine::AudioCommand::Kind::SetPitch;
            c.id = id;
            c.value = 0.8f + 0.01f * float((frame + int(id)) % 50);
            mixer.Submit(c);
            c.kind = engine::AudioCommand::Kind::SetVolume;
            c.value = 0.03f + 0.001f * float(frame % 10);
            mixer.Submit(c);
        }
        if (heard)
            mixer.Render(out.data(), 480);
        else
            mixer.Advance(480);
        benchmark::DoNotOptimize(out.data());
        ++frame;
    }
    state.counters["voices"] = mixer.playingVoices();
}
void BM_Mix10msWith24Voices(benchmark::State& state) {
    Mix10msWith24Voices(state, true);
}
void BM_Advance10msWith24Voices(benchmark::State& state) {
    Mix10msWith24Voices(state, false);
}
BENCHMARK(BM_Mix10msWith24Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Advance10msWith24Voices)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
