/*
 * Plays the interface sounds through one helper that sets bus, priority, volume and pitch. Install
 * hooks a static handler to the click event shared by all buttons, so single buttons need no sound
 * code; the other sounds are played by direct calls.
 */
#include "game/ui/UISounds.h"

#include "engine/audio/Audio.h"
#include "engine/ui/Button.h"
#include "game/util/Sounds.h"

#include <algorithm>
#include <cmath>

namespace drift {

namespace {
void PlayUI(const char* path, float volume, float pitch = 1) {
    engine::PlayParams p;
    p.bus = engine::AudioBus::UI;
    p.volume = volume;
    p.pitch = pitch;
    p.priority = Sounds::PRIORITY_UI;
    engine::Audio::Get().Play(path, p);
}
} // namespace

void UISounds::Install() {
    engine::Button::onAnyClick.Subscribe(&UISounds::OnAnyButtonClick); // once, however often installed
}

void UISounds::Uninstall() {
    engine::Button::onAnyClick.Remove(&UISounds::OnAnyButtonClick);
}

void UISounds::OnAnyButtonClick(engine::Button*) {
    PlayClick();
}

void UISounds::PlayClick() {
    PlayUI(Sounds::CLICK, 0.6f);
}

void UISounds::PlayStarPop(int starIndex) {
    // Each index raises the pitch by four semitones, a factor of 2^(4/12): index 0 gives 1, 1
    // about 1.26, 2 about 1.59 and 3 exactly 2. Clamping holds higher indexes at that of 4, about
    // 2.52.
    PlayUI(Sounds::STAR_POP, 0.7f, std::pow(2.f, float(std::clamp(starIndex, 0, 4)) * 4.f / 12.f));
}

void UISounds::PlayGemTick() {
    PlayUI(Sounds::GEM_TICK, 0.5f);
}

void UISounds::PlayClaim() {
    // Two sounds start together, one lowered and one raised in pitch, to make a fuller chord than
    // a single tick.
    PlayUI(Sounds::GEM, 0.6f, 0.75f);
    PlayUI(Sounds::STAR_POP, 0.5f, 1.5f);
}

} // namespace drift
