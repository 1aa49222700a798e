#pragma once
// One running game per data directory. Two copies on one directory would each hold their own progress
// in memory and the last to save would silently undo the other's races, so the second is refused.
// The lock is an advisory flock() on "driftrails.lock" in the directory, held for the life of the
// process: the kernel drops it when the process ends however it ends, so a killed game never leaves a
// stale lock behind. (The browser build keeps its data per page and takes no lock.)
#include <filesystem>
#include <string>

namespace engine {

class DataDirLock {
public:
    static constexpr const char* FILE_NAME = "driftrails.lock";

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock or throws engine::Error: another copy holds it (the message says so and names its
    // process), or the lock file cannot be made (not a regular file, a link, no permission).
    static DataDirLock Acquire(const std::filesystem::path& directory);

    bool held() const { return m_fd >= 0; }
    void Release();

private:
    int m_fd = -1;
};

} // namespace engine
