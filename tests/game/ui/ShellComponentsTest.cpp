/*
 * Checks what surrounds the game's screens: the canvases of the start and test scenes, the loading
 * indicators, the language picked at startup and the overlay of a rewarded video. Time moves in
 * frames of 1/60 s, so the expected dots, widths and countdown texts follow from the number of
 * frames run. The language cases replace the stored preferences and clear the injector before
 * creating the component, because both outlive a single case. The video tests tick the presenter
 * themselves and collect its outcomes in a list, so a repeated report shows up as well as a wrong
 * one.
 */
#include "GUIFixture.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/app/states/MainState.h"
#include "game/app/states/SceneReloader.h"
#include "game/app/states/StartState.h"
#include "game/app/states/States.h"
#include "game/design_data/GDManager.h"
#include "game/ui/LoadingDots.h"
#include "game/ui/LoadingScreenProgressBar.h"
#include "game/ui/RewardedVideoWindowPresenter.h"
#include "game/ui/StartCanvas.h"
#include "game/ui/StartScreenPanel.h"
#include "game/ui/StartupLanguage.h"
#include "game/ui/TestCanvas.h"

using drift::LocalizationManager;
using drift::SystemLanguage;
using Outcome = engine::RewardedVideoPresenter::Outcome;

namespace {

class ShellComponentsTest : public GUIFixture {};

TEST_F(ShellComponentsTest, StartCanvasOutlivesTheStartSceneUntilTheGarageStateIsEntered) {
    auto* start = MakeScreenRoot<drift::StartCanvas>("StartCanvas");
    EXPECT_TRUE(start->gameObject()->IsPersistent());
    EXPECT_EQ(manager->mainCanvasGO(), start->gameObject());
    Frames(1);
    EXPECT_TRUE(manager->IsActive<drift::StartScreenPanel>());

    engine::GameObject* states = engine::GameObject::Create("States");
    drift::States::onEnterToNewState.Raise(states->AddComponent<drift::StartState>());
    // The frame after each raise gives a destruction time to take effect, so this check would
    // catch a canvas that goes away one state too early.
    Frames(1);
    ASSERT_TRUE(start->isAlive());
    drift::States::onEnterToNewState.Raise(states->AddComponent<drift::MainState>());
    Frames(1);
    EXPECT_EQ(manager->mainCanvasGO(), nullptr);
    EXPECT_TRUE(manager->panelsInstances().empty()); // its panels went with it
}

TEST_F(ShellComponentsTest, TestCanvasRestartStartsASceneReloader) {
    auto* test = MakeScreenRoot<drift::TestCanvas>("TestCanvas");
    test->OnRestartButtonClick();
    // No frame is run after the press, so the reloader is found before it has had a chance to
    // update.
    engine::GameObject* reloader = engine::World::Get().Find("SceneReloader");
    ASSERT_NE(reloader, nullptr);
    EXPECT_NE(reloader->GetComponent<drift::SceneReloader>(), nullptr);
}

TEST_F(ShellComponentsTest, LoadingDotsCountUpEveryFifthOfASecond) {
    // The count is the number of whole fifths of a second, modulo four. At 0.79 s three fifths
    // have passed and three dots show; at 0.8 s the fourth is complete and the count wraps to 0;
    // at 1.0 s it is 1 again.
    struct Case {
        float time;
        int dots;
    } cases[] = {{0, 0}, {0.19f, 0}, {0.2f, 1}, {0.39f, 1}, {0.4f, 2}, {0.6f, 3}, {0.79f, 3}, {0.8f, 0}, {1.0f, 1}};
    for (auto& c : cases) EXPECT_EQ(drift::LoadingDots::DotsAt(c.time), c.dots) << c.time;

    LocalizationManager::SetLanguage(SystemLanguage::Russian);
    engine::GameObject* go = engine::GameObject::Create("Dots");
    go->AddComponent<engine::RectTransform>();
    auto* dots = go->AddComponent<drift::LoadingDots>();
    dots->loadingText = go->AddComponent<engine::Text>();
    dots->loadingString = "loading_screen_loading";
    // 25 frames are about 0.417 s, two whole fifths, hence two dots. The extra frame further down
    // ends at about 0.433 s and still gives two, so only the string differs there.
    Frames(25); // 25 frames of 1/60 s
    EXPECT_EQ(dots->loadingText->text(), "Загрузка..");
    dots->loadingString = "Please wait"; // not a key: shown as it is
    Frames(1);
    EXPECT_EQ(dots->loadingText->text(), "Please wait..");
}

TEST_F(ShellComponentsTest, LoadingScreenBarSweepsUntilProgressIsReportedThenFollowsIt) {
    engine::GameObject* screen = engine::Resources::LoadTemplate(drift::States::loadingScreenPrefabPath)->Instantiate();
    auto* bar = screen->GetComponentInChildren<drift::LoadingScreenProgressBar>();
    ASSERT_NE(bar, nullptr);
    engine::RectTransform* fill = bar->fillRect.get();
    engine::Text* percent = bar->percentText.get();
    ASSERT_TRUE(fill && percent);
    Frames(10);
    EXPECT_FALSE(bar->reportsProgress());
    EXPECT_FALSE(percent->gameObject()->activeSelf());
    // The fill's width is the distance between its anchors, as a share of the track. It is held to
    // a range, above zero and at most 0.28, so the check does not depend on how far the sweep has
    // got; 1e-5 allows for float rounding.
    float width = fill->anchorMax().x - fill->anchorMin().x;
    EXPECT_GT(width, 0.f);
    EXPECT_LE(width, 0.28f + 1e-5f);

    // Show switches the bar from sweeping to reporting: the percentage appears and starts from
    // zero before any progress is set.
    bar->Show();
    EXPECT_TRUE(percent->gameObject()->activeSelf());
    EXPECT_EQ(percent->text(), "0%");
    bar->setProgress(0.3f);
    EXPECT_FLOAT_EQ(fill->anchorMin().x, 0.f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.3f);
    EXPECT_EQ(percent->text(), "30%");
    // The bar already stands at 0.3, so asking for 0.3 again moves it by the smallest step, 0.01,
    // and the label goes from 30% to 31%.
    bar->UpdateProgressStep(0.3f); // never stalls: at least one step
    EXPECT_EQ(percent->text(), "31%");
    Frames(5); // reported progress is not swept over
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.31f);
    bar->Done();
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1.f);
    EXPECT_EQ(percent->text(), "100%");

    // Shown again for the next change: back to sweeping.
    screen->SetActive(false);
    // Switching the object off and on is enough to leave the reporting mode, even after Done has
    // filled the bar.
    screen->SetActive(true);
    EXPECT_FALSE(bar->reportsProgress());
    EXPECT_FALSE(percent->gameObject()->activeSelf());
}

class StartupLanguageTest : public GUIFixture {
protected:
    void TearDown() override {
        // The environment belongs to the whole process, so later tests would otherwise run under
        // the last case's locale.
        unsetenv("LC_ALL");
        GUIFixture::TearDown();
    }
};

TEST_F(StartupLanguageTest, StoredChoiceThenSystemLanguageThenEnglish) {
    // Stored 30 beats an English locale and gives Russian. With nothing stored, ru_RU gives
    // Russian, while de_DE matches neither language and ends at English. Stored 42 is no known
    // language, so the choice falls through to ru_UA and Russian.
    struct Case {
        int stored; // 0: nothing stored
        const char* locale;
        SystemLanguage expected;
    } cases[] = {
        {30, "en_US.UTF-8", SystemLanguage::Russian},
        {10, "ru_RU.UTF-8", SystemLanguage::English},
        {0, "ru_RU.UTF-8", SystemLanguage::Russian},
        {0, "en_GB.UTF-8", SystemLanguage::English},
        {0, "de_DE.UTF-8", SystemLanguage::English},
        {42, "ru_UA.UTF-8", SystemLanguage::Russian}, // Unknown stored counts as not chosen
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + c.locale);
        // An empty in-memory storage for each case, so a choice stored by the previous one cannot
        // decide this one.
        engine::PreferenceStorage::SetCurrent(std::make_unique<engine::MemoryPreferenceStorage>());
        if (c.stored) engine::PreferenceStorage::Current().SetInt("selectedLanguage", c.stored);
        setenv("LC_ALL", c.locale, 1);
        drift::DI::DependencyInjector::ClearAll(); // the settings read the preferences once, when made
        LocalizationManager::ResetForTests();
        // The language is checked with no frame in between, so the storage, the locale and the
        // cleared injector must all be in place before the component is added.
        engine::GameObject::Create("GUI")->AddComponent<drift::StartupLanguage>();
        EXPECT_EQ(LocalizationManager::currentLanguage(), c.expected);
        // GetLocale returns the key itself when it has no text, so a different result proves that
        // a text was found.
        EXPECT_NE(LocalizationManager::GetLocale("common_cancel"), "common_cancel"); // the texts are loaded
    }
}

TEST_F(StartupLanguageTest, DebugKeysSwitchTheLanguageLive) {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    engine::GameObject::Create("Managers")->AddComponent<drift::GDManager>();
    Frames(1);
    PressKey(engine::Key::F8);
    EXPECT_EQ(LocalizationManager::currentLanguage(), SystemLanguage::Russian);
    // The text is checked along with the language, so a switch that left the old texts loaded
    // would fail.
    EXPECT_EQ(LocalizationManager::GetLocale("common_cancel"), "Отмена");
    PressKey(engine::Key::F7);
    EXPECT_EQ(LocalizationManager::currentLanguage(), SystemLanguage::English);
}

class RewardedVideoPresenterTest : public GUIFixture {
protected:
    // The presenter is a plain object outside the world, so running frames does not advance it; it
    // needs its own tick after each one.
    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            presenter.Tick(); // the desktop service ticks it at every frame's end
        }
    }
    // Searches again on each call, so a closed overlay comes back as null and not as a stale
    // pointer.
    engine::GameObject* Overlay() { return engine::World::Get().Find("RewardedVideoOverlay(Clone)"); }

    drift::RewardedVideoWindowPresenter presenter;
    std::vector<Outcome> outcomes;
    engine::RewardedVideoPresenter::Finished Record() {
        return [this](Outcome o) { outcomes.push_back(o); };
    }
};

TEST_F(RewardedVideoPresenterTest, CountsDownToTheRewardThenCloses) {
    LocalizationManager::SetLanguage(SystemLanguage::English);
    presenter.Begin(0.5f, Record());
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->IsPersistent());
    // One frame leaves about 0.48 s of the 0.5 s, and the label rounds that up to a whole second.
    Tick(1);
    EXPECT_EQ(TextOf(Overlay(), "Countdown/Label"), "Reward in 1");
    // 41 frames in all are about 0.68 s, safely past the half second.
    Tick(40);
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::Watched});
    EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(RewardedVideoPresenterTest, ClosingEarlyEndsWithoutRewardExactlyOnce) {
    presenter.Begin(10, Record());
    Tick(2);
    Overlay()->transform()->Find("Close")->gameObject()->GetComponent<engine::Button>()->Click();
    // The ticks after the click give a second report the chance to appear; comparing the whole
    // list would then fail.
    Tick(2);
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::Closed});
    EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(RewardedVideoPresenterTest, WithoutItsTemplateTheVideoFails) {
    // The process id in the name keeps test programs running at the same time out of each other's
    // directory.
    auto empty = std::filesystem::temp_directory_path() / ("drift-novideo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    engine::Resources::SetRoot(empty);
    // A template cached by an earlier test would still be found after the root has changed, so the
    // cache is emptied here and again once the real root is back.
    engine::Resources::ClearCache();
    presenter.Begin(1, Record());
    // The failure is reported from within Begin, with no tick needed. EXPECT lets the test go on
    // after a mismatch, so the real asset root is restored either way.
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::Failed});
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    engine::Resources::ClearCache();
    std::filesystem::remove_all(empty);
}

} // namespace
