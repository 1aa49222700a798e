#pragma once
#include <optional>
#include <string>

namespace engine {

// Bytes as lower-case hex, for stores that keep only text (the server's database, the preferences).
std::string ToHex(const std::string& bytes);
// None when `hex` is not an even run of hex digits.
std::optional<std::string> FromHex(const std::string& hex);

} // namespace engine
