#pragma once
// The entry points the fuzzers drive, one per kind of outside input. Each takes raw bytes and must
// return without crashing, hanging or leaking whatever they hold; the fuzz programs wrap one each and
// the replay test runs every stored corpus file through the same function.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

int DesignDocument(const std::uint8_t* data, std::size_t size);
int SaveRecord(const std::uint8_t* data, std::size_t size);
int TrackRecord(const std::uint8_t* data, std::size_t size);
int CloudRecord(const std::uint8_t* data, std::size_t size);
int LanguageFile(const std::uint8_t* data, std::size_t size);
int ObjectTemplate(const std::uint8_t* data, std::size_t size);
int ConsentReply(const std::uint8_t* data, std::size_t size);
int ShareCode(const std::uint8_t* data, std::size_t size);

struct NamedTarget {
    const char* name; // also the corpus folder under tests/fuzz/corpus/
    Target run;
};
const std::vector<NamedTarget>& AllTargets();

// Once per process: the engine and content the targets need, quiet logging.
void SetUp();

} // namespace fuzz
