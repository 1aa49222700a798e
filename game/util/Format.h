#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace drift {

// The composite formatter behind every text the game builds from a pattern: "{0}", "{1:f0}", "{0,6}",
// "{{" and "}}". Numbers always use a point as decimal separator and "," between thousands, whatever
// the process locale; bools print as True/False.

// A pattern that cannot be filled: an index past the arguments, a malformed placeholder, or a format
// the argument's type does not know ("{0:D2}" on a float).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One argument, type-erased so the formatting code is compiled once. Texts are held as views: an
// argument must not outlive the call it was made for.
class FormatArg {
public:
    using Value = std::variant<std::int64_t, std::uint64_t, float, double, bool, char, std::string_view>;

    FormatArg(bool v) : m_value(v) {}
    FormatArg(char v) : m_value(v) {}
    FormatArg(float v) : m_value(v) {}
    FormatArg(double v) : m_value(v) {}
    FormatArg(long double v) : m_value(static_cast<double>(v)) {}
    template <std::signed_integral T>
    FormatArg(T v) : m_value(static_cast<std::int64_t>(v)) {}
    template <std::unsigned_integral T>
    FormatArg(T v) : m_value(static_cast<std::uint64_t>(v)) {}
    FormatArg(std::string_view v) : m_value(v) {}
    FormatArg(const std::string& v) : m_value(std::string_view(v)) {}
    // A null text formats as nothing.
    FormatArg(const char* v) : m_value(v ? std::string_view(v) : std::string_view()) {}
    // Other pointers would silently turn into bools.
    template <typename T>
    FormatArg(const T*) = delete;

    const Value& value() const { return m_value; }

private:
    Value m_value;
};

template <typename... Args>
std::array<FormatArg, sizeof...(Args)> MakeFormatArgs(const Args&... args) {
    return {FormatArg(args)...};
}

// Throws FormatError; ExtensionsCommon::TryFormat is the never-throwing form.
std::string FormatList(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    return FormatList(format, MakeFormatArgs(args...));
}

} // namespace drift
