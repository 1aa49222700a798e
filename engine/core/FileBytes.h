#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The whole file in `out`, read at its size in one go (no buffer that doubles as it grows: a font
// or a music file would briefly hold twice its size). False when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out);

} // namespace engine
