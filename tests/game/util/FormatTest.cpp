/*
 * Pins down the exact text that Format produces: placeholder syntax, alignment, fixed, shortest,
 * grouped and padded numbers, the same under a foreign process locale, and an exception for bad
 * patterns. Most tests build a table of actual and expected texts and hand it to ExpectAll. The
 * Format calls run while that table is built, so an unexpected throw ends the test before any row
 * is compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "game/util/Format.h"

using drift::Format;
using drift::FormatError;

namespace {

struct Case {
    std::string actual;
    std::string expected;
};

void ExpectAll(const std::vector<Case>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case #" << i;
}

} // namespace

TEST(Format, FillsPlaceholdersByIndexAndEscapesBraces) {
    std::string owned = "owned";
    std::string_view view = "view";
    const char* none = nullptr;
    // Triple braces read as an escaped brace, the placeholder and another escaped brace, so 7
    // gives {7}. A null C string fills in as nothing, hence the double slash. A positive width
    // pads on the left, a negative one on the right, and width counts characters, not bytes: ёж is
    // four bytes in UTF-8 but still gets one space to reach 3.
    ExpectAll({
        {Format("plain text"), "plain text"},
        {Format("{0}", 5), "5"},
        {Format("{1} before {0}, {1} again", "a", 2), "2 before a, 2 again"},
        {Format("{0}/{1}/{2}/{3}", owned, view, none, 'x'), "owned/view//x"},
        {Format("{0} {1}", true, false), "True False"},
        {Format("{0} {1} {2}", 1234567890123L, -7, 42u), "1234567890123 -7 42"},
        {Format("{0}", std::numeric_limits<long long>::min()), "-9223372036854775808"},
        {Format("{{0}} {{{0}}} a}}b", 7), "{0} {7} a}b"},
        {Format("[{0,5}] [{0,-5}] [{1,6:f1}]", 42, 3.14159), "[   42] [42   ] [   3.1]"},
        {Format("[{0,3}]", "ёж"), "[ ёж]"},
        {Format("{0:f2}", "text ignores formats"), "text ignores formats"},
    });
}

TEST(Format, FixedDecimalsRoundHalvesAwayFromZero) {
    // The 2.5 rows tell the rounding rules apart: half-to-even would give 2 and -2 instead of 3
    // and -3, while 3.5 gives 4 under both. 0.125 is exact in binary, so it is a true tie and goes
    // up to 0.13. Without a digit count, f means two decimals.
    ExpectAll({
        {Format("{0:f0}", 2.5), "3"},
        {Format("{0:f0}", 3.5), "4"},
        {Format("{0:f0}", -2.5), "-3"},
        {Format("{0:f0}", 2.4999), "2"},
        {Format("{0:f2}", 0.125), "0.13"},
        // 1.005 is stored just below the half, so it rounds down.
        {Format("{0:f2}", 1.005), "1.00"},
        {Format("{0:f3}", 3.14159f), "3.142"},
        {Format("{0:F2}", 1.0), "1.00"},
        {Format("{0:f}", 1.5), "1.50"},
        {Format("{0:f1}", 7), "7.0"},
        {Format("{0:f0}", 1e20), "100000000000000000000"},
        // A minus over zero digits would read as a fault on screen.
        {Format("{0:f0}", -0.4), "0"},
        {Format("{0:f2}", -0.001f), "0.00"},
    });
}

TEST(Format, DefaultRealTextIsShortestRoundTrip) {
    // The rows sit on both sides of the switch to exponent form: a double stays plain at 1e14 and
    // changes at 1e15, a float stays plain at 1234567 and changes at 1e7, and small values change
    // between 0.0001 and 0.00001. A float is shortened at its own precision, so a third ends in 34
    // after eight digits. With G the number counts significant digits, not decimals.
    ExpectAll({
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", 0.1), "0.1"},
        {Format("{0}", 1.0 / 3), "0.3333333333333333"},
        {Format("{0}", 1.0f / 3), "0.33333334"},
        {Format("{0}", 2.0), "2"},
        {Format("{0}", -12.5f), "-12.5"},
        {Format("{0}", 123456.0), "123456"},
        {Format("{0}", 1e14), "100000000000000"},
        {Format("{0}", 1e15), "1E+15"},
        {Format("{0}", 1234567.f), "1234567"},
        {Format("{0}", 1e7f), "1E+07"},
        {Format("{0}", 0.0001), "0.0001"},
        {Format("{0}", 0.00001), "1E-05"},
        {Format("{0}", -0.0), "0"},
        {Format("{0} {1} {2}", std::nan(""), INFINITY, -INFINITY), "NaN Infinity -Infinity"},
        {Format("{0:G3}", 1234.5), "1.23E+03"},
        {Format("{0:g3}", 0.012345), "0.0123"},
    });
}

TEST(Format, GroupedAndPaddedNumbers) {
    // Grouping has to follow rounding: 999.5 becomes 1000 first and only then needs a comma. D
    // counts digits without the sign, so -5 with D3 is four characters long, and it pads but does
    // not cut: 123 with D2 stays whole.
    ExpectAll({
        {Format("{0:N0}", 1234567), "1,234,567"},
        {Format("{0:N0}", -999), "-999"},
        {Format("{0:N0}", 999.5), "1,000"},
        {Format("{0:N2}", 1234.5), "1,234.50"},
        {Format("{0:n}", 1000000.0), "1,000,000.00"},
        {Format("{0:D2}", 5), "05"},
        {Format("{0:D3}", -5), "-005"},
        {Format("{0:D2}", 123), "123"},
        {Format("{0:D}", 7u), "7"},
    });
}

namespace {
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The group size is the numeric value of the character, so this is the byte 3, not the digit
    // '3'.
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(Format, IgnoresTheProcessLocale) {
    // The locale takes ownership of the facet through its reference count, so there is no delete.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::string fixed = Format("{0:f2}", 1.5);
    std::string grouped = Format("{0:N1}", 1234.25f);
    std::string shortest = Format("{0}", 0.75);
    // The texts are collected first and the old locale comes back before any check, so a failed
    // expectation does not leave the comma locale to later tests.
    std::locale::global(previous);
    EXPECT_EQ(fixed, "1.50");
    EXPECT_EQ(grouped, "1,234.3");
    EXPECT_EQ(shortest, "0.75");
}

TEST(Format, BadPatternsThrowFormatError) {
    // Every pattern gets a single argument, so {1} fails for its index alone, while others fail
    // for their syntax, an unknown format letter, a precision of 1000 or an index too large for a
    // 32-bit integer.
    const char* patterns[] = {
        "{1}",    "{0} {1}", "{",     "}",   "a } b", "{0",      "{a}",      "{}",
        "{ 0}",   "{0,}",    "{0:Q}", "{0:f1000}", "{0:{1}}", "{0:0.00}", "{99999999999}",
    };
    for (const char* pattern : patterns) {
        EXPECT_THROW(Format(pattern, 1), FormatError) << pattern;
    }
    EXPECT_THROW(Format("{0}"), FormatError);
    // D is for integers only, so a real argument is an error and is not rounded.
    EXPECT_THROW(Format("{0:D2}", 1.5), FormatError);
    // Callers catch the standard base.
    EXPECT_THROW(Format("{2}", 1, 2), std::runtime_error);
}
