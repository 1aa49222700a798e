#pragma once
#include <optional>
#include <string>

namespace drift::server {

// Replays travel through the store as lower-case hex, so both engines keep them as text.
std::string ToHex(const std::string& bytes);
// None when `hex` is not an even run of hex digits.
std::optional<std::string> FromHex(const std::string& hex);

} // namespace drift::server
