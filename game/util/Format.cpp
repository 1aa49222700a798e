/*
 * Fills composite patterns in one left-to-right pass. FormatList copies literal text and doubled
 * braces itself and gives each placeholder to AppendPlaceholder, which reads index, alignment and
 * specifier, then has FormatValue render the argument. Numbers are rendered as an unsigned
 * magnitude first, and WithSign puts the minus back last, so rounding, padding and grouping never
 * meet a sign. Pattern errors leave through Fail as a FormatError, and the text built so far is
 * lost with them.
 */
#include "game/util/Format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/FloatChars.h"

namespace drift {

namespace {

// Digit counts past this are a typo in a pattern, not a wish.
constexpr int MAX_PRECISION = 99;
// This limit and MAX_INDEX are checked after each digit, so the accumulating number is stopped
// long before it could overflow.
constexpr int MAX_ALIGNMENT = 1000;
constexpr std::size_t MAX_INDEX = 1000000;

// A precision of -1 keeps "F" (two decimals) distinct from "F0" (none).
struct Spec {
    char kind = 0;       // 0: default text; otherwise the upper-cased format letter
    bool lower = false;  // the letter was lower case (only the exponent of G follows it)
    int precision = -1;  // -1: the letter's default
};

// Being noreturn, it may end a switch case or a function that has to return a value.
[[noreturn]] void Fail(std::string_view format, std::string_view what) {
    throw FormatError(std::string(what) + " in format \"" + std::string(format) + "\"");
}

// Turns "f1" into kind F, lower, precision 1. Empty text gives the default Spec. It knows nothing
// of the argument's type, so D on a real number is rejected later, in FormatReal.
Spec ParseSpec(std::string_view format, std::string_view text) {
    Spec spec;
    if (text.empty()) return spec;
    char letter = text[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        Fail(format, "unsupported format specifier \"" + std::string(text) + "\"");
    spec.lower = letter >= 'a';
    spec.kind = spec.lower ? static_cast<char>(letter - 'a' + 'A') : letter;
    std::string_view digits = text.substr(1);
    if (!digits.empty()) {
        int value = 0;
        // An overflowing number is reported through ec, and trailing characters leave end short of
        // the text, so "F2x" is rejected.
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size() || value > MAX_PRECISION)
            Fail(format, "unsupported format specifier \"" + std::string(text) + "\"");
        spec.precision = value;
    }
    switch (spec.kind) {
    case 'D':
    case 'F':
    case 'N':
    case 'G': return spec;
    default: Fail(format, "unsupported format specifier \"" + std::string(text) + "\"");
    }
}

// Points and commas are passed over, so "0,000.00" counts as zero too.
bool AllZeroDigits(std::string_view digits) {
    for (char c : digits)
        if (c >= '1' && c <= '9') return false;
    return true;
}

// A "-" in front of digits that are all zero ("-0.00") reads as a fault on screen, so it is dropped.
std::string WithSign(bool negative, std::string digits) {
    // The test looks at the rounded text, not the value: -0.004 with two decimals becomes "0.00".
    if (negative && !AllZeroDigits(digits)) digits.insert(digits.begin(), '-');
    return digits;
}

// Works from the right so that positions still to be visited stay valid: 1234567.89 becomes
// 1234,567.89 and then 1,234,567.89. The text must not carry a sign yet, or "-123" would count as
// four digits and become "-,123".
void GroupThousands(std::string& digits) {
    std::size_t intEnd = digits.find('.');
    if (intEnd == std::string::npos) intEnd = digits.size();
    for (std::size_t pos = intEnd; pos > 3; pos -= 3) digits.insert(pos - 3, 1, ',');
}

// Number of decimal places the exact value of v needs (the binary fraction bits).
int ExactFractionDigits(double v) {
    if (v == 0) return 0;
    int exponent = 0;
    double mantissa = std::frexp(v, &exponent);
    // Scaling by 2^53 makes the mantissa a whole number without loss. For 2.5 = 0.625 * 2^2 it is
    // 5 * 2^50, so the lowest set bit is worth 2^(2 - 53 + 50) = 2^-1, and one binary fraction bit
    // needs one decimal place.
    auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    int lowestBit = exponent - 53 + std::countr_zero(bits);
    return lowestBit < 0 ? -lowestBit : 0;
}

// Fixed decimals of a non-negative finite value; halves round away from zero (2.5 shows as 3).
std::string FixedDigits(double v, int decimals) {
    // A value lying exactly half-way has exactly decimals + 1 exact places. The next double up is
    // far closer than the next rounding boundary, so it rounds the same way as "away from zero".
    if (ExactFractionDigits(v) == decimals + 1) v = std::nextafter(v, std::numeric_limits<double>::infinity());
    // Room for the longest case: 309 integer digits of the largest double, a point and
    // MAX_PRECISION decimals.
    char buf[512];
    auto [end, ec] = engine::FloatToChars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "?";
    return std::string(buf, end);
}

std::string NonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

// Digits and decimal exponent of a shortest (or precision-limited) scientific rendering.
struct Decimal {
    std::string digits; // no leading zeros, no trailing zeros (at least one digit)
    int exponent = 0;   // value = d.ddd * 10^exponent
};

// Reads text such as "1.2500e+02" into digits "125" and exponent 2. Zero keeps its single digit.
Decimal ParseScientific(const char* begin, const char* end) {
    Decimal d;
    const char* p = begin;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    // from_chars accepts a minus but no plus, so a plus is stepped over along with the 'e'.
    if (p != end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, d.exponent);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// The general layout: plain digits while the exponent is in [-4, limit), else "d.dddE+XX".
std::string LayoutGeneral(const Decimal& d, int limit, bool lowerExponent) {
    std::string out;
    if (d.exponent >= -4 && d.exponent < limit) {
        if (d.exponent < 0) {
            out = "0.";
            out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
            out += d.digits;
        } else {
            // The exponent counts the digits after the first, so there is one more before the
            // point; missing ones are filled with zeros.
            auto intDigits = static_cast<std::size_t>(d.exponent) + 1;
            if (d.digits.size() <= intDigits) {
                out = d.digits;
                out.append(intDigits - d.digits.size(), '0');
            } else {
                out = d.digits.substr(0, intDigits) + "." + d.digits.substr(intDigits);
            }
        }
        return out;
    }
    out = d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    out += lowerExponent ? 'e' : 'E';
    out += d.exponent < 0 ? '-' : '+';
    int e = std::abs(d.exponent);
    // The exponent shows at least two digits, as in E+07, and three when it needs them, as in
    // E+100.
    if (e < 10) out += '0';
    out += std::to_string(e);
    return out;
}

// Shortest text that reads back as the same value; float and double differ, so both are kept.
template <typename T>
std::string ShortestDigits(T v, bool lowerExponent) {
    // The overload for T matters: 0.1f gives "0.1" as a float, but 0.10000000149011612 if widened
    // to double first.
    char buf[64];
    auto [end, ec] = engine::FloatToChars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    if (ec != std::errc()) return "?";
    // From these exponents on, the text turns scientific: a float of 1000000 stays plain, while
    // 10000000 becomes 1E+07.
    constexpr int limit = std::is_same_v<T, float> ? 7 : 15;
    return LayoutGeneral(ParseScientific(buf, end), limit, lowerExponent);
}

// Scientific form has one digit before the point, hence precision - 1 decimals; precision must be
// at least 1. The precision also serves as the layout limit, so 1234.5 with G3 becomes 1.23E+03.
std::string SignificantDigits(double v, int precision, bool lowerExponent) {
    char buf[128];
    auto [end, ec] = engine::FloatToChars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
    if (ec != std::errc()) return "?";
    return LayoutGeneral(ParseScientific(buf, end), precision, lowerExponent);
}

// A float arrives widened to double, which is exact; isFloat makes the default rendering narrow it
// back, so its shorter text is found.
std::string FormatReal(std::string_view format, double v, bool isFloat, const Spec& spec) {
    // Handled before the letter is looked at, so NaN and the infinities print the same under any
    // accepted specifier, D included.
    if (!std::isfinite(v)) return NonFinite(v);
    bool negative = std::signbit(v);
    double magnitude = std::fabs(v);
    switch (spec.kind) {
    case 'F': return WithSign(negative, FixedDigits(magnitude, spec.precision < 0 ? 2 : spec.precision));
    case 'N': {
        std::string digits = FixedDigits(magnitude, spec.precision < 0 ? 2 : spec.precision);
        GroupThousands(digits);
        return WithSign(negative, std::move(digits));
    }
    case 'D': Fail(format, "format D needs a whole number");
    case 'G':
        // G without a precision, or with G0, falls through to the shortest text.
        if (spec.precision > 0) return WithSign(negative, SignificantDigits(magnitude, spec.precision, spec.lower));
        [[fallthrough]];
    default:
        return WithSign(negative, isFloat ? ShortestDigits(static_cast<float>(magnitude), spec.lower)
                                          : ShortestDigits(magnitude, spec.lower));
    }
}

// Works on the magnitude alone, so the whole uint64 range prints exactly except under G with a
// precision, which goes through double.
std::string FormatInteger(std::string_view format, bool negative, std::uint64_t magnitude, const Spec& spec) {
    switch (spec.kind) {
    case 'D': {
        std::string digits = std::to_string(magnitude);
        // The precision of D is a minimum digit count that leaves out the sign: -5 with D3 gives
        // -005. The default of -1 never pads.
        if (spec.precision > static_cast<int>(digits.size()))
            digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
        return WithSign(negative, std::move(digits));
    }
    case 'F':
    case 'N': {
        std::string digits = std::to_string(magnitude);
        int decimals = spec.precision < 0 ? 2 : spec.precision;
        // Zeros are added as text instead of converting to a real, which keeps integers above 2^53
        // exact.
        if (decimals > 0) digits += "." + std::string(static_cast<std::size_t>(decimals), '0');
        if (spec.kind == 'N') GroupThousands(digits);
        return WithSign(negative, std::move(digits));
    }
    case 'G':
        if (spec.precision > 0) {
            auto v = static_cast<double>(magnitude);
            return WithSign(negative, SignificantDigits(v, spec.precision, spec.lower));
        }
        [[fallthrough]];
    default: (void)format; return WithSign(negative, std::to_string(magnitude));
    }
}

// Picks the renderer by the type held in the argument. Integers share FormatInteger and reals
// share FormatReal; the other types return their text directly.
std::string FormatValue(std::string_view format, const FormatArg& arg, const Spec& spec) {
    struct Visitor {
        std::string_view format;
        const Spec& spec;
        std::string operator()(std::int64_t v) const {
            // The magnitude of INT64_MIN does not fit an int64, so go through unsigned arithmetic.
            std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            return FormatInteger(format, v < 0, magnitude, spec);
        }
        std::string operator()(std::uint64_t v) const { return FormatInteger(format, false, v, spec); }
        std::string operator()(float v) const { return FormatReal(format, v, true, spec); }
        std::string operator()(double v) const { return FormatReal(format, v, false, spec); }
        // Texts, characters and bools have no formats of their own; a specifier is ignored.
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(char v) const { return std::string(1, v); }
        std::string operator()(std::string_view v) const { return std::string(v); }
    };
    return std::visit(Visitor{format, spec}, arg.value());
}

// Counts the bytes that do not continue a UTF-8 sequence, so a two-byte letter takes one column of
// the alignment width.
std::size_t CodePoints(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipSpaces(std::string_view format, std::size_t& i) {
    while (i < format.size() && format[i] == ' ') ++i;
}

// Parses the placeholder whose '{' is at format[start] and appends its text; returns the index after '}'.
std::size_t AppendPlaceholder(std::string& out, std::string_view format, std::size_t start,
                              std::span<const FormatArg> args) {
    // For "{1,-6:f0}" the steps below yield index 1, alignment -6 and specifier "f0". Nothing is
    // appended to out until the whole placeholder has parsed and its value is rendered.
    std::size_t i = start + 1;
    if (i >= format.size() || !IsDigit(format[i])) Fail(format, "placeholder without an index");
    std::size_t index = 0;
    while (i < format.size() && IsDigit(format[i])) {
        index = index * 10 + static_cast<std::size_t>(format[i] - '0');
        if (index > MAX_INDEX) Fail(format, "placeholder index too large");
        ++i;
    }
    SkipSpaces(format, i);

    int alignment = 0;
    if (i < format.size() && format[i] == ',') {
        ++i;
        SkipSpaces(format, i);
        bool left = i < format.size() && format[i] == '-';
        if (left) ++i;
        if (i >= format.size() || !IsDigit(format[i])) Fail(format, "placeholder alignment without a width");
        while (i < format.size() && IsDigit(format[i])) {
            alignment = alignment * 10 + (format[i] - '0');
            if (alignment > MAX_ALIGNMENT) Fail(format, "placeholder alignment too large");
            ++i;
        }
        // The sign carries the side: negative pads on the right, positive on the left.
        if (left) alignment = -alignment;
        SkipSpaces(format, i);
    }

    std::string_view specText;
    if (i < format.size() && format[i] == ':') {
        // The specifier runs to the first '}', so a space in it is part of it and "{0:f0 }" fails.
        // An empty one, as in "{0:}", acts as none.
        std::size_t specStart = ++i;
        while (i < format.size() && format[i] != '}') {
            if (format[i] == '{') Fail(format, "'{' inside a placeholder");
            ++i;
        }
        specText = format.substr(specStart, i - specStart);
    }
    if (i >= format.size() || format[i] != '}') Fail(format, "unclosed placeholder");

    // Checked after the syntax, so a malformed placeholder is reported as such even when its index
    // is too high as well.
    if (index >= args.size())
        Fail(format, "placeholder {" + std::to_string(index) + "} past the " + std::to_string(args.size()) +
                         " argument(s)");
    // The specifier is parsed whatever the argument is, so an unknown letter fails even on a text
    // that would ignore a valid one.
    std::string text = FormatValue(format, args[index], ParseSpec(format, specText));

    auto width = static_cast<std::size_t>(std::abs(alignment));
    // Text already as wide as the alignment is kept whole, never cut. With width 6, "42" gets four
    // spaces.
    std::size_t length = CodePoints(text);
    if (length < width && alignment > 0) out.append(width - length, ' ');
    out += text;
    if (length < width && alignment < 0) out.append(width - length, ' ');
    return i + 1;
}

} // namespace

std::string FormatList(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    // A guess of eight bytes per argument to save reallocations; the string still grows as needed.
    out.reserve(format.size() + 8 * args.size());
    std::size_t i = 0;
    while (i < format.size()) {
        std::size_t brace = format.find_first_of("{}", i);
        if (brace == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        out.append(format.substr(i, brace - i));
        // Pairs are taken from the left, so "{{0}}" gives the literal {0}, while "{{{0}}}" gives
        // the argument's text in braces.
        bool doubled = brace + 1 < format.size() && format[brace + 1] == format[brace];
        if (doubled) {
            out += format[brace];
            i = brace + 2;
        } else if (format[brace] == '}') {
            Fail(format, "unmatched '}'");
        } else {
            i = AppendPlaceholder(out, format, brace, args);
        }
    }
    return out;
}

} // namespace drift
