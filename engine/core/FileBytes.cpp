/*
 * Loads a whole file into the caller's vector, which is left empty when false is returned.
 */
#include "engine/core/FileBytes.h"

#include <fstream>

namespace engine {

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    out.clear();
    // Opening at the end lets tellg give the size; seekg then rewinds for the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(size_t(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size()));
    if (in.gcount() != std::streamsize(out.size())) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace engine
