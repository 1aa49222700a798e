#pragma once
#include <string>

namespace drift::server {

// `bytes` random bytes from the system's generator, as lower-case hex.
std::string RandomHex(int bytes);
// SHA-256 of `text` as hex: what the players table keeps instead of a token.
std::string Sha256Hex(const std::string& text);

} // namespace drift::server
