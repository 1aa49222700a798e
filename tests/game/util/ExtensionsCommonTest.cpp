/*
 * Checks two groups of text helpers: formatting that turns a failure into a log entry plus the
 * unformatted pattern, and upper-casing that follows the interface language or a named culture.
 * The formatting tests capture the log and compare it with the returned text. The casing tests
 * switch the language through static state that outlives a test, so their fixture puts the old one
 * back.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"
#include "game/util/ExtensionsCommon.h"
#include "game/util/InterfaceLanguage.h"

using drift::ExtensionsCommon;
using drift::InterfaceLanguage;
using drift::SystemLanguage;

TEST(TryFormat, FillsValidPatternsWithoutLogging) {
    LogCapture log;
    EXPECT_EQ(ExtensionsCommon::TryFormat("{0} of {1}", 3, 5), "3 of 5");
    EXPECT_EQ(ExtensionsCommon::TryFormat(std::string("{0:f1} km"), 12.34f), "12.3 km");
    EXPECT_EQ(ExtensionsCommon::TryFormat("no placeholders"), "no placeholders");
    EXPECT_EQ(ExtensionsCommon::TryFormat("", 1), "");
    // A null pattern counts as empty text, not as a failure; the cast is needed to pass it as a C
    // string.
    EXPECT_EQ(ExtensionsCommon::TryFormat(static_cast<const char*>(nullptr), 1), "");
    EXPECT_TRUE(log.entries().empty());
}

TEST(TryFormat, LogsAndReturnsTheSourceWhenFormattingFails) {
    struct Case {
        std::string source;
        std::string result;
        std::string logged;
    };
    // The capture must exist before the table, because TryFormat runs while the table is being
    // initialised. Braced initialisers run left to right, so log entry i belongs to case i.
    LogCapture log;
    Case cases[] = {
        {"{0} and {1}", ExtensionsCommon::TryFormat("{0} and {1}", "one"),
         "Cant format string \"{0} and {1}\" whith parameters count = 1"},
        {"{0}", ExtensionsCommon::TryFormat("{0}"), "Cant format string \"{0}\" whith parameters count = 0"},
        {"bad {", ExtensionsCommon::TryFormat("bad {", 1, 2), "Cant format string \"bad {\" whith parameters count = 2"},
    };
    auto entries = log.entries();
    // The loop indexes both lists together, so a missing entry has to stop the test here instead
    // of reading past the end.
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].result, cases[i].source);
        EXPECT_EQ(entries[i].level, engine::LogLevel::Error);
        EXPECT_EQ(entries[i].message, cases[i].logged);
    }
}

class ToUpperLocalizedTest : public ::testing::Test {
protected:
    void TearDown() override { InterfaceLanguage::Set(m_previous); }
    // Read when the fixture is constructed, before the test body sets a language, so TearDown
    // restores the value from outside the test.
    SystemLanguage m_previous = InterfaceLanguage::Current();
};

TEST_F(ToUpperLocalizedTest, InvariantRulesForLatinAndCyrillic) {
    InterfaceLanguage::Set(SystemLanguage::English);
    // The ÿ row needs a real mapping: its capital Ÿ is U+0178, while subtracting 0x20 as for à
    // would give ß. In the rows with byte escapes the literals are split because a hex escape
    // would otherwise swallow a following letter such as b.
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"hello, World 42!", "HELLO, WORLD 42!"},
        {"istanbul", "ISTANBUL"},
        {"привет, мир", "ПРИВЕТ, МИР"},
        {"ёжик їжак ђак", "ЁЖИК ЇЖАК ЂАК"},
        {"ѣ ґ ӂ ӑ", "Ѣ Ґ Ӂ Ӑ"},
        {"àéîõüçñøþÿ", "ÀÉÎÕÜÇÑØÞŸ"},
        {"straße ÷ ×", "STRAßE ÷ ×"}, // no single capital for ß; the signs are not letters
        {"çğıöşü", "ÇĞIÖŞÜ"},
        {"łódź žluťoučký ŉ ĸ", "ŁÓDŹ ŽLUŤOUČKÝ ŉ ĸ"},
        {"ПРИВЕТ ÀÉ", "ПРИВЕТ ÀÉ"},
        {"a\xF0\x9F\x98\x80" "b \xE2\x82\xAC", "A\xF0\x9F\x98\x80" "B \xE2\x82\xAC"},
        // Malformed bytes survive untouched; the letters around them are still upper-cased.
        {"a\xC3" "b\xFF" "c\xD0", "A\xC3" "B\xFF" "C\xD0"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtensionsCommon::ToUpperLocalized(c.source), c.expected) << c.source;
}

TEST_F(ToUpperLocalizedTest, TurkishRulesOnlyWhileTheInterfaceIsTurkish) {
    InterfaceLanguage::Set(SystemLanguage::Turkish);
    // Turkish keeps two letter pairs apart, i with İ and ı with I, so both kinds of i appear in
    // the source.
    EXPECT_EQ(ExtensionsCommon::ToUpperLocalized("istanbul ılık iğne"), "İSTANBUL ILIK İĞNE");
    EXPECT_EQ(ExtensionsCommon::ToUpperLocalized("ŞİMDİ"), "ŞİMDİ");

    for (auto other : {SystemLanguage::English, SystemLanguage::Russian, SystemLanguage::Unknown, SystemLanguage{}}) {
        InterfaceLanguage::Set(other);
        EXPECT_EQ(ExtensionsCommon::ToUpperLocalized("istanbul ılık"), "ISTANBUL ILIK") << static_cast<int>(other);
    }
    // Here the culture argument decides: the loop has just left a non-Turkish interface language,
    // yet i still becomes İ for Turkish and for Azerbaijani.
    EXPECT_EQ(ExtensionsCommon::ToUpper("iz", ExtensionsCommon::turkishCulture), "İZ");
    EXPECT_EQ(ExtensionsCommon::ToUpper("iz", "az-Latn"), "İZ");
    EXPECT_EQ(ExtensionsCommon::ToUpper("iz", "en-US"), "IZ");
}
