// Every button clicks, once, however often the click sound was installed.
#include "game/ui/UISounds.h"

#include "engine/audio/Audio.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

namespace {

class UISoundsTest : public GameFixture {};

TEST_F(UISoundsTest, AClickedButtonPlaysOneClickOnTheInterfaceBus) {
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    auto& audio = engine::Audio::Get();
    // Without a device the test drives the mixing itself through RenderSilent, so voices do not
    // depend on real time.
    audio.Start({.useDevice = false});
    drift::UISounds::Install();
    // Installed twice on purpose: a second handler would start two voices on one press.
    drift::UISounds::Install();
    auto* button = engine::GameObject::Create("OK")->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.Subscribe([&clicks] { ++clicks; });

    audio.RenderSilent(1);
    ASSERT_EQ(audio.playingVoices(), 0);
    button->Click();
    audio.RenderSilent(1);
    EXPECT_EQ(audio.playingVoices(), 1);
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    button->Click();
    audio.RenderSilent(1);
    // The one voice is still the first click's, so an unchanged count means that the disabled
    // button added none.
    EXPECT_EQ(audio.playingVoices(), 1) << "a disabled button stays silent";
    // Keeps buttons in later tests from playing sounds.
    drift::UISounds::Uninstall();
}

} // namespace
