#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine {

// The whole file in `out`, read at its size in one go (no buffer that doubles as it grows: a font
// or a music file would briefly hold twice its size). False when it cannot be opened or read.
// Only regular files are read: a FIFO or a device is refused at once instead of blocking.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out);

enum class FileReadResult { Ok, Missing, NotAFile, TooBig, Failed };

// For files anyone with the device may have replaced (saves in the data directory): a symbolic link
// is refused like a FIFO or a device (NotAFile), and a file over maxBytes is not read at all. `why`
// gets a short reason for a log line when the result is not Ok.
FileReadResult ReadDataFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes,
                            std::string* why = nullptr);

} // namespace engine
