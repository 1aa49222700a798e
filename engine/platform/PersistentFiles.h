#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// Called after every committed write of lasting data (preferences, saved games, scores). Files on a
// desktop are durable once written; the browser keeps its files in memory until they are copied to
// its storage, which this starts.
void PersistentFilesCommitted();

// Writes all of data to path.tmp, flushes it to the disk and renames it over path: readers see the
// old or the new file, never a part of one. The .tmp is always a fresh file, never one planted under
// that name (a link there would make us write elsewhere). `what` names the file in the error line.
bool WriteDataFileAtomically(const std::filesystem::path& path, const void* data, std::size_t size,
                             const std::string& what);

} // namespace engine
