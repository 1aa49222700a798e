// The settings dialog from its real template: each switch, what it changes, and when it saves.
#include <gtest/gtest.h>

#include "engine/platform/PreferenceStorage.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Button.h"
#include "game/progress/SettingsManager.h"
#include "game/ui/DoubleButton.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/SettingsPanel.h"
#include "MenusFixture.h"

using namespace drift;

namespace {

// Opens the dialog in English on a fresh default progress, so each test starts from the same
// switch positions.
class SettingsPanelTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        MakeScreenRoot();
        // Set before Show, because the language switch takes its first position from the current
        // language.
        LocalizationManager::SetLanguage(SystemLanguage::English);
        panel = manager->Show<SettingsPanel>();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // panel without checking it.
        ASSERT_TRUE(panel);
    }
    void TearDown() override {
        // The quality level is global. A test that stops between two flips would otherwise leave
        // the low level to the next one.
        engine::QualitySettings::SetQualityLevel(1);
        MenusFixture::TearDown();
    }
    // Clicks the visible button of a switch, as the player does.
    static void Flip(DoubleButton* b) {
        engine::Button* shown = b->IsActiveState() ? b->activeStateButton.get() : b->passiveStateButton.get();
        shown->Click();
    }
    bool Open() const { return panel->gameObject()->activeSelf(); }

    // Used again after Hide and a second Show, so the tests rely on the panel being reused, not
    // built anew.
    SettingsPanel* panel = nullptr;
};

// Active does not mean "on" for every switch: for quality it means low, and for language it means
// Russian. That is why these two start passive while the other three start active.
TEST_F(SettingsPanelTest, EachSwitchShowsAndChangesItsSetting) {
    EXPECT_FALSE(panel->qualityButtons->IsActiveState());
    EXPECT_TRUE(panel->vibrateOnButtons->IsActiveState());
    EXPECT_TRUE(panel->soundOnButtons->IsActiveState());
    EXPECT_TRUE(panel->ghostsOnButtons->IsActiveState());
    EXPECT_FALSE(panel->languageButtons->IsActiveState());

    Flip(panel->qualityButtons.get());
    EXPECT_TRUE(progress()->userSettings.IsLowQuality);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
    EXPECT_TRUE(panel->qualityButtons->IsActiveState()) << "the low button is shown now";
    Flip(panel->qualityButtons.get());
    EXPECT_FALSE(progress()->userSettings.IsLowQuality);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);

    Flip(panel->vibrateOnButtons.get());
    EXPECT_FALSE(progress()->userSettings.VibrateOn);

    auto& prefs = engine::PreferenceStorage::Current();
    Flip(panel->soundOnButtons.get());
    // The default of -1 is no valid volume, so a key that was never written cannot pass for 0.
    EXPECT_FLOAT_EQ(prefs.GetFloat(SettingsManager::SOUND_VOLUME_KEY, -1), 0.f);
    Flip(panel->soundOnButtons.get());
    EXPECT_FLOAT_EQ(prefs.GetFloat(SettingsManager::SOUND_VOLUME_KEY, -1), 1.f);

    // Showing the dialog must not write the default; the key appears with the first flip.
    EXPECT_FALSE(prefs.HasKey(SettingsManager::GHOSTS_ON_KEY));
    Flip(panel->ghostsOnButtons.get());
    EXPECT_EQ(prefs.GetInt(SettingsManager::GHOSTS_ON_KEY, -1), 0);
    EXPECT_FALSE(panel->ghostsOnButtons->IsActiveState());

    EXPECT_FALSE(prefs.HasKey(SettingsManager::SELECTED_LANGUAGE_KEY));
    Flip(panel->languageButtons.get());
    EXPECT_EQ(LocalizationManager::currentLanguage(), SystemLanguage::Russian);
    EXPECT_EQ(prefs.GetInt(SettingsManager::SELECTED_LANGUAGE_KEY, 0), 30);
    // Choosing by hand also turns the automatic choice off, so the next start keeps the player's
    // language.
    EXPECT_EQ(prefs.GetInt(SettingsManager::AUTO_SELECT_LANGUAGE_KEY, -1), 0);
    // The header changes while the dialog is open, without showing it again.
    EXPECT_EQ(TextOf(panel->gameObject(), "Window/Header"), "НАСТРОЙКИ");

    // Shown again, the switches read the stored values.
    panel->Hide();
    manager->Show<SettingsPanel>();
    EXPECT_FALSE(panel->vibrateOnButtons->IsActiveState());
    EXPECT_FALSE(panel->ghostsOnButtons->IsActiveState());
    EXPECT_TRUE(panel->languageButtons->IsActiveState());
}

TEST_F(SettingsPanelTest, TheButtonSavesATenthLaterTheBackKeyAtOnce) {
    Flip(panel->vibrateOnButtons.get());
    panel->OnBackButtonClick();
    // Three frames are about 0.05 s, half of the delay; the 0.1 s below then carries the clock
    // past it.
    Frames(3);
    EXPECT_TRUE(Open());
    EXPECT_EQ(saves->saves, 0);
    RunSeconds(0.1);
    EXPECT_FALSE(Open());
    ASSERT_EQ(saves->saves, 1);
    EXPECT_FALSE(saves->last->userSettings.VibrateOn);

    manager->Show<SettingsPanel>();
    // Nothing was flipped this time, and closing saves all the same.
    Back();
    EXPECT_FALSE(Open());
    EXPECT_EQ(saves->saves, 2);
}

} // namespace
