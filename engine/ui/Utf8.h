#pragma once
#include <string>
#include <string_view>

namespace engine {

// UTF-8 to code points; malformed bytes become U+FFFD so a bad string still lays out.
std::u32string DecodeUtf8(std::string_view text);

} // namespace engine
