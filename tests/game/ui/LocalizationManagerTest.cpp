/*
 * Checks how interface text is looked up and how the language for it is picked. The fixture writes
 * small English and Russian tables into a temporary folder and points the resource root there, so
 * a test can add or delete a language file before it calls SetLanguage and then read the outcome
 * through GetLocale. The manager is reached through static calls and so outlives a single test.
 * The place text test runs on the real assets without the fixture, and therefore resets the
 * manager before and after itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Resources.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/UserPlacePanel.h"
#include "game/util/ExtensionsCommon.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using drift::LocalizationManager;
using drift::SystemLanguage;

namespace {

class LocalizationManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("drift-loc-" + std::to_string(::getpid()));
        fs::create_directories(root / "DB/GDDocsImport");
        // The file gets a backslash followed by an n, not a line break, so the loader has to do
        // the unescaping. The stream is a temporary: it is flushed and closed at the end of the
        // statement, before anything reads the file.
        std::ofstream(root / "DB/GDDocsImport/english.txt") << "# comment\nCommon_OK = OK\nmulti = one\\ntwo\n";
        std::ofstream(root / "DB/GDDocsImport/russian.txt") << "common_ok = Хорошо\n";
        engine::Resources::SetRoot(root);
    }
    void TearDown() override {
        GameFixture::TearDown();
        // The root moves back to the real assets before the folder goes, so it never names a
        // deleted path.
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(LocalizationManagerTest, LooksUpKeysCaseInsensitivelyAndShowsMissingKeysAsThemselves) {
    EXPECT_EQ(LocalizationManager::GetLocale("Common_OK"), "Common_OK"); // nothing loaded yet
    int changed = 0;
    LocalizationManager::onLanguageChanged.Add(engine::Action([&] { ++changed; }));
    LocalizationManager::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(LocalizationManager::GetLocale("Common_OK"), "OK");
    EXPECT_EQ(LocalizationManager::GetLocale("COMMON_ok"), "OK");
    EXPECT_EQ(LocalizationManager::GetLocale("multi"), "one\ntwo");
    EXPECT_EQ(LocalizationManager::GetLocale("No_Such_Key"), "No_Such_Key");
    EXPECT_EQ(LocalizationManager::GetLocale(""), "");
    LocalizationManager::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(LocalizationManager::GetLocale("Common_OK"), "Хорошо");
    EXPECT_EQ(LocalizationManager::GetLocale("multi"), "multi"); // the table holds only Russian now
}

TEST_F(LocalizationManagerTest, UnknownAndMissingLanguagesFallBack) {
    LogCapture log;
    // Unknown is refused with one log line, yet the call still ends with English loaded rather
    // than an empty table.
    LocalizationManager::SetLanguage(SystemLanguage::Unknown);
    EXPECT_EQ(log.Count("SetLanguage cant set SystemLanguage.Unknown"), 1);
    EXPECT_EQ(LocalizationManager::currentLanguage(), SystemLanguage::English);
    EXPECT_EQ(LocalizationManager::GetLocale("common_ok"), "OK");

    LocalizationManager::SetLanguage(SystemLanguage::Turkish); // no file: back to English
    EXPECT_TRUE(log.Contains("Cant load locales: DB/GDDocsImport/turkish"));
    EXPECT_EQ(LocalizationManager::currentLanguage(), SystemLanguage::English);
    EXPECT_EQ(LocalizationManager::GetLocale("common_ok"), "OK");

    // With English gone the fallback fails too. The "OK" found below can then only come from the
    // table already in memory.
    fs::remove(root / "DB/GDDocsImport/english.txt");
    int changed = 0;
    LocalizationManager::onLanguageChanged.Add(engine::Action([&] { ++changed; }));
    LocalizationManager::SetLanguage(SystemLanguage::Turkish); // both missing: table untouched
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(LocalizationManager::GetLocale("common_ok"), "OK");
}

TEST_F(LocalizationManagerTest, TurkishUpperCasingFollowsTheCurrentLanguage) {
    // The file has to exist, or SetLanguage would fall back to English and "i" would become a
    // plain "I".
    std::ofstream(root / "DB/GDDocsImport/turkish.txt") << "x = i\n";
    LocalizationManager::SetLanguage(SystemLanguage::Turkish);
    EXPECT_EQ(drift::ExtensionsCommon::ToUpperLocalized("i"), "İ");
    LocalizationManager::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(drift::ExtensionsCommon::ToUpperLocalized("i"), "I");
}

// A stored 30 wins over an English locale. A stored 42 leaves the choice to the locale: "ru_RU"
// gives Russian, while German, an empty string and "C" all end in English.
TEST(LocalizationStartupTest, StoredChoiceThenSystemLanguageThenEnglish) {
    struct Case {
        int stored;
        const char* locale;
        SystemLanguage expected;
    } cases[] = {
        {30, "en_US.UTF-8", SystemLanguage::Russian}, {42, "ru_RU.UTF-8", SystemLanguage::Russian},
        {0, "en_GB.UTF-8", SystemLanguage::English},  {42, "de_DE.UTF-8", SystemLanguage::English},
        {42, "", SystemLanguage::English},            {42, "C", SystemLanguage::English},
    };
    for (auto& c : cases)
        EXPECT_EQ(LocalizationManager::ChooseStartupLanguage(c.stored, c.locale), c.expected) << c.stored << " " << c.locale;
}

} // namespace

namespace {
// The place badge's text comes from the interface files, so it reads right in Russian too.
TEST(PlaceTextTest, ThePlaceFollowsTheInterfaceLanguage) {
    // There is no fixture here, so a table or language left by an earlier test has to be dropped
    // by hand.
    LocalizationManager::ResetForTests();
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    struct Case {
        SystemLanguage language;
        int place;
        const char* text;
    } cases[] = {{SystemLanguage::English, 2, "2nd"}, {SystemLanguage::English, 3, "3rd"},
                 {SystemLanguage::English, 5, "5th"}, {SystemLanguage::English, 11, "11th"},
                 {SystemLanguage::Russian, 2, "2-е"}, {SystemLanguage::Russian, 5, "5-е"},
                 {SystemLanguage::Russian, 11, "11-е"}};
    // 11 is in the list because it ends in 1 and still takes "th" in English, so a rule that looks
    // at the last digit alone would fail.
    for (const Case& c : cases) {
        LocalizationManager::SetLanguage(c.language);
        EXPECT_EQ(drift::UserPlacePanel::PlaceText(c.place), c.text) << LocalizationManager::EnumName(c.language);
    }
    LocalizationManager::ResetForTests();
}
} // namespace
