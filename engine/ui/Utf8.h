#pragma once
#include <string>
#include <string_view>

namespace engine {

// UTF-8 to code points; malformed bytes become U+FFFD so a bad string still lays out.
std::u32string DecodeUtf8(std::string_view text);
// The same into `out`, whose memory is reused.
void DecodeUtf8(std::string_view text, std::u32string& out);

} // namespace engine
