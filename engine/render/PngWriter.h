#pragma once
#include <cstdint>
#include <string>

namespace engine {

// RGBA pixels, top row first, written as a PNG file. False when the file cannot be written.
bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height);

} // namespace engine
