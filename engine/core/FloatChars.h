#pragma once
// Float and double to and from text, as std::to_chars / std::from_chars do them. The web
// toolchain's standard library has only the integer overloads, so there the same results are
// computed from correctly rounded printf/strtod: the shortest text is the shortest digit string that
// reads back as the same value (the nearer one of the two that bracket it), laid out fixed or
// scientific as std::to_chars lays it out, so records written by either build are byte-identical.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine {

namespace float_chars_fallback {

inline std::to_chars_result Copy(char* first, char* last, const char* text, std::size_t n) {
    if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, std::errc()};
}

// printf into [first, last); '%' formats of one double with a precision.
// The buffers below are sized by a first measuring call, which GCC's truncation warning cannot see.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
inline std::to_chars_result Printf(char* first, char* last, const char* format, int precision, double v) {
    int n = std::snprintf(nullptr, 0, format, precision, v);
    if (n < 0) return {last, std::errc::value_too_large};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, v);
    return Copy(first, last, text.data(), static_cast<std::size_t>(n));
}

template <class T> T Parse(const char* text) {
    if constexpr (std::is_same_v<T, float>) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

// A positive finite value as significant digits d1 d2 ... dn times 10^(exponent - n + 1).
struct Decimal {
    std::string digits;
    int exponent = 0;
};

inline Decimal ReadScientific(const char* text) {
    Decimal d;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    if (*p == 'e') d.exponent = std::atoi(p + 1);
    return d;
}

inline std::string WriteScientific(const Decimal& d) {
    std::string s = d.digits.substr(0, 1);
    if (d.digits.size() > 1) s += "." + d.digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return s + e;
}

// The decimal one unit of the last digit up or down, with the same number of digits.
inline Decimal Step(Decimal d, bool up) {
    std::string& s = d.digits;
    int i = static_cast<int>(s.size()) - 1;
    if (up) {
        while (i >= 0 && s[static_cast<std::size_t>(i)] == '9') s[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[static_cast<std::size_t>(i)];
        }
    } else {
        while (i >= 0 && s[static_cast<std::size_t>(i)] == '0') s[static_cast<std::size_t>(i--)] = '9';
        if (i >= 0) --s[static_cast<std::size_t>(i)];
        if (s[0] == '0') { // 1000 -> 0999: one digit more at the end keeps the count
            s.erase(s.begin());
            s.push_back('9');
            --d.exponent;
        }
    }
    return d;
}

// The shortest digits that read back as v (v positive and finite).
template <class T> Decimal Shortest(T v) {
    constexpr int maxPrecision = std::is_same_v<T, float> ? 9 : 17;
    char buf[64];
    for (int p = 0; p < maxPrecision; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p, static_cast<double>(v));
        if (Parse<T>(buf) == v) return ReadScientific(buf);
        // The correctly rounded candidate lies on one side of v; the one bracketing v from the other
        // side is farther, yet may still read back when the rounding interval is lopsided.
        Decimal nearest = ReadScientific(buf);
        bool above = std::strtod(buf, nullptr) > static_cast<double>(v);
        Decimal other = Step(nearest, !above);
        if (other.digits[0] != '0' && Parse<T>(WriteScientific(other).c_str()) == v) return other;
    }
    std::snprintf(buf, sizeof buf, "%.*e", maxPrecision - 1, static_cast<double>(v));
    return ReadScientific(buf);
}

inline const char* NonFinite(double v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    return v < 0 ? "-inf" : "inf";
}

// Shortest text: fixed or scientific, whichever is shorter, fixed on a tie.
template <class T> std::to_chars_result ToChars(char* first, char* last, T v) {
    if (!std::isfinite(v)) return Copy(first, last, NonFinite(v), std::strlen(NonFinite(v)));
    std::string out = std::signbit(v) ? "-" : "";
    T magnitude = std::fabs(v);
    if (magnitude == 0) return Copy(first, last, (out + "0").data(), out.size() + 1);
    Decimal d = Shortest(magnitude);
    int n = static_cast<int>(d.digits.size()), e = d.exponent;
    int sciLength = n + (n > 1 ? 1 : 0) + 2 + (std::abs(e) >= 100 ? 3 : 2);
    int fixedLength = e >= 0 ? std::max(n, e + 1) + (n > e + 1 ? 1 : 0) : 1 + 1 + (-e - 1) + n;
    if (sciLength < fixedLength) out += WriteScientific(d);
    else if (e >= n - 1) { // a whole number: fixed shows its exact digits
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(magnitude));
        out += buf;
    } else if (e >= 0) {
        out += d.digits.substr(0, static_cast<std::size_t>(e) + 1) + "." + d.digits.substr(static_cast<std::size_t>(e) + 1);
    } else {
        out += "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d.digits;
    }
    return Copy(first, last, out.data(), out.size());
}

template <class T> std::to_chars_result ToChars(char* first, char* last, T v, std::chars_format format) {
    if (format != std::chars_format::scientific) return ToChars(first, last, v);
    if (!std::isfinite(v)) return Copy(first, last, NonFinite(v), std::strlen(NonFinite(v)));
    std::string out = std::signbit(v) ? "-" : "";
    T magnitude = std::fabs(v);
    out += magnitude == 0 ? std::string("0e+00") : WriteScientific(Shortest(magnitude));
    return Copy(first, last, out.data(), out.size());
}

inline std::to_chars_result ToChars(char* first, char* last, double v, std::chars_format format, int precision) {
    if (!std::isfinite(v)) return Copy(first, last, NonFinite(v), std::strlen(NonFinite(v)));
    if (precision < 0) precision = 6;
    switch (format) {
    case std::chars_format::fixed: return Printf(first, last, "%.*f", precision, v);
    case std::chars_format::scientific: return Printf(first, last, "%.*e", precision, v);
    default: return Printf(first, last, "%.*g", precision, v);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

inline bool Matches(const char* p, const char* last, const char* word) {
    for (; *word; ++p, ++word)
        if (p == last || std::tolower(static_cast<unsigned char>(*p)) != *word) return false;
    return true;
}

// The general format of std::from_chars: [-]digits[.digits][(e|E)[+|-]digits], inf, infinity, nan.
template <class T> std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const char* end = nullptr;
    if (Matches(p, last, "infinity")) end = p + 8;
    else if (Matches(p, last, "inf")) end = p + 3;
    else if (Matches(p, last, "nan")) end = p + 3;
    else {
        const char* q = p;
        bool digits = false;
        while (q != last && std::isdigit(static_cast<unsigned char>(*q))) ++q, digits = true;
        if (q != last && *q == '.')
            for (++q; q != last && std::isdigit(static_cast<unsigned char>(*q)); ++q) digits = true;
        if (!digits) return {first, std::errc::invalid_argument};
        end = q;
        if (q != last && (*q == 'e' || *q == 'E')) {
            const char* x = q + 1;
            if (x != last && (*x == '+' || *x == '-')) ++x;
            if (x != last && std::isdigit(static_cast<unsigned char>(*x))) {
                while (x != last && std::isdigit(static_cast<unsigned char>(*x))) ++x;
                end = x;
            }
        }
    }
    std::string text(first, end);
    errno = 0;
    T parsed = Parse<T>(text.c_str());
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc()};
}

} // namespace float_chars_fallback

#if defined(__cpp_lib_to_chars)
template <class T> std::to_chars_result FloatToChars(char* first, char* last, T v) { return std::to_chars(first, last, v); }
template <class T> std::to_chars_result FloatToChars(char* first, char* last, T v, std::chars_format format) {
    return std::to_chars(first, last, v, format);
}
inline std::to_chars_result FloatToChars(char* first, char* last, double v, std::chars_format format, int precision) {
    return std::to_chars(first, last, v, format, precision);
}
#else
template <class T> std::to_chars_result FloatToChars(char* first, char* last, T v) {
    return float_chars_fallback::ToChars(first, last, v);
}
template <class T> std::to_chars_result FloatToChars(char* first, char* last, T v, std::chars_format format) {
    return float_chars_fallback::ToChars(first, last, v, format);
}
inline std::to_chars_result FloatToChars(char* first, char* last, double v, std::chars_format format, int precision) {
    return float_chars_fallback::ToChars(first, last, v, format, precision);
}
#endif

// std::from_chars for any number type; floating point goes through the fallback where needed.
template <class T> std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    if constexpr (std::is_floating_point_v<T>) return float_chars_fallback::FromChars(first, last, value);
    else return std::from_chars(first, last, value);
#endif
}

} // namespace engine
