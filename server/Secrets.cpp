/*
 * Makes random bytes and SHA-256 digests with OpenSSL and writes both as lower-case hex, throwing
 * when the library reports failure.
 */
#include "Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace drift::server {

namespace {
std::string Hex(const unsigned char* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High half first: byte 175 gives 10 and 15, so "af".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}
} // namespace

std::string RandomHex(int bytes) {
    std::vector<unsigned char> buffer(static_cast<size_t>(bytes));
    if (RAND_bytes(buffer.data(), bytes) != 1) throw std::runtime_error("the random generator failed");
    return Hex(buffer.data(), buffer.size());
}

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("hashing failed");
    // Only the first size bytes of the buffer are filled, 32 for SHA-256, which makes 64
    // characters.
    return Hex(digest, size);
}

} // namespace drift::server
