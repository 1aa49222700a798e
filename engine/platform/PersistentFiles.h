#pragma once

namespace engine {

// Called after every committed write of lasting data (preferences, saved games, scores). Files on a
// desktop are durable once written; the browser keeps its files in memory until they are copied to
// its storage, which this starts.
void PersistentFilesCommitted();

} // namespace engine
