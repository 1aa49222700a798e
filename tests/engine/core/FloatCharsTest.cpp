// The printf-based float text used where the standard library lacks it must write exactly what
// std::to_chars writes, or a save record would differ between the desktop and the web build.
#include "engine/core/FloatChars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fb = engine::float_chars_fallback;

// Mode 0 asks for the plain shortest form, any other mode for the shortest scientific form.
// std::to_chars writes no terminating zero, so the string is cut at the returned pointer.
template <class T> std::string Std(T v, int mode) {
    char buf[512];
    auto r = mode == 0 ? std::to_chars(buf, buf + sizeof buf, v) : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return std::string(buf, r.ptr);
}

template <class T> std::string Fallback(T v, int mode) {
    char buf[512];
    auto r = mode == 0 ? fb::ToChars(buf, buf + sizeof buf, v) : fb::ToChars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

template <class T> std::vector<T> Interesting() {
    using L = std::numeric_limits<T>;
    // Holds both signed zeros and the limits of the type, down to its smallest subnormal. 16777216
    // is 2 to the 24th, beyond which a float can no longer hold every whole number.
    std::vector<T> v = {T(0),  -T(0),        T(1),         T(0.8),      T(0.1),      T(100),       T(1e-4),
                        T(1e-5), T(123456.7), T(1e7),      T(1e15),     T(16777216), T(123456792), L::min(),
                        L::max(), L::denorm_min(), L::epsilon(), T(0.3),  T(2.5),      T(9.999999e9), T(1e22)};
    // Powers of two: the rounding interval is lopsided there, the case a naive search gets wrong.
    for (int e = L::min_exponent - L::digits; e < L::max_exponent; ++e) v.push_back(std::ldexp(T(1), e));
    return v;
}

// Bits must be an unsigned type as wide as T, since its bytes are copied over the value. Random
// bit patterns spread over the whole exponent range, which random decimal numbers would not. The
// decimal values run from 0.00 to 199.99 in steps of 0.01.
template <class T, class Bits> void CompareWithStd(int randomCount) {
    std::vector<T> values = Interesting<T>();
    // The fixed seed gives the same values on every run, so a mismatch can be reproduced.
    std::mt19937_64 rng(17);
    for (int i = 0; i < randomCount; ++i) {
        Bits bits = static_cast<Bits>(rng());
        T v;
        std::memcpy(&v, &bits, sizeof v);
        // Infinities and NaNs come up among random bit patterns and are dropped here.
        if (std::isfinite(v)) values.push_back(v);
    }
    // Values a game stores: whole and short decimal numbers, read back from text.
    for (int i = 0; i < 20000; ++i) values.push_back(static_cast<T>(static_cast<double>(i) / 100.0));
    // Raised only on a mismatch, because && stops at equal texts. The first ten are reported, so a
    // broad failure does not flood the output.
    int failures = 0;
    for (T v : values)
        for (int mode = 0; mode < 2; ++mode)
            if (Std(v, mode) != Fallback(v, mode) && ++failures <= 10)
                ADD_FAILURE() << "mode " << mode << ": std " << Std(v, mode) << " vs fallback " << Fallback(v, mode);
}

TEST(FloatChars, ShortestTextMatchesTheStandardLibrary) {
    CompareWithStd<float, std::uint32_t>(300000);
    CompareWithStd<double, std::uint64_t>(100000);
}

TEST(FloatChars, FixedAndScientificPrecisionMatchTheStandardLibrary) {
    // 2.5 with no decimals and 0.125 with two are exact ties, which go to the even digit: 2 and
    // 0.12. 999.9995 with two decimals carries through all its digits to 1000.00. 1e300 in fixed
    // form with 40 decimals takes 342 characters, which the buffers hold.
    const double values[] = {0.0, 2.5, 0.125, 1234.5678, 1e300, 1e-300, 0.1 + 0.2, 999.9995};
    for (double v : values)
        for (int precision : {0, 1, 2, 6, 17, 40})
            for (auto format : {std::chars_format::fixed, std::chars_format::scientific}) {
                char a[1024], b[1024];
                auto ra = std::to_chars(a, a + sizeof a, v, format, precision);
                auto rb = fb::ToChars(b, b + sizeof b, v, format, precision);
                EXPECT_EQ(std::string(a, ra.ptr), std::string(b, rb.ptr)) << v << " precision " << precision;
            }
}

TEST(FloatChars, TooSmallBufferIsReported) {
    // The shortest text, "0.123", needs five characters and there is room for three.
    char buf[3];
    auto r = fb::ToChars(buf, buf + sizeof buf, 0.123f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
}

TEST(FloatChars, ParsingMatchesTheStandardLibrary) {
    // Many of these stop early or fail: "1e+" is read as 1 and leaves "e+", "0x10" is read as 0
    // and leaves "x10", and a leading plus sign or space is rejected.
    const char* texts[] = {"0.8",  "-1.5e3", "1e+10", "3.",    ".5",     "1e",    "1e+",  "12abc", "abc", "",
                           "-",    "+1",     " 1",    "inf",   "-Infinity", "nan", "1e99999", "1e-99999", "0x10", "4.2E-2"};
    for (const char* text : texts) {
        const char* end = text + std::strlen(text);
        for (int type = 0; type < 2; ++type) {
            // Starting all four at -7 lets both pairs be compared in every round: the pair of the
            // type not under test is untouched and therefore equal.
            double sd = -7, fd = -7;
            float sf = -7, ff = -7;
            auto s = type ? std::from_chars(text, end, sd) : std::from_chars(text, end, sf);
            auto f = type ? fb::FromChars(text, end, fd) : fb::FromChars(text, end, ff);
            EXPECT_EQ(s.ec, f.ec) << '"' << text << '"';
            EXPECT_EQ(s.ptr - text, f.ptr - text) << '"' << text << '"';
            // NaN never equals itself, so for "nan" just the error code and the length read are
            // compared. After an error the values are not compared either.
            if (s.ec == std::errc() && !std::isnan(type ? sd : sf)) {
                EXPECT_EQ(sd, fd) << text;
                EXPECT_EQ(sf, ff) << text;
            }
        }
    }
}

} // namespace
