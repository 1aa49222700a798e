/*
 * Guards a directory with a non-blocking flock, owned through one descriptor where -1 means
 * nothing is held. Acquire opens the file, checks its type, locks it and writes the process id,
 * which a copy refused later reads to name the holder.
 */
#include "engine/platform/DataDirLock.h"

#include "engine/core/Error.h"

#ifndef __EMSCRIPTEN__
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine {

DataDirLock::~DataDirLock() { Release(); }

// The source gives up its descriptor, or its destructor would close it and drop the lock.
DataDirLock::DataDirLock(DataDirLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void DataDirLock::Release() {
#ifndef __EMSCRIPTEN__
    if (m_fd >= 0) ::close(m_fd);
#endif
    m_fd = -1;
}

DataDirLock DataDirLock::Acquire(const std::filesystem::path& directory) {
    DataDirLock lock;
#ifndef __EMSCRIPTEN__
    const std::string path = (directory / FILE_NAME).string();
    // O_CLOEXEC keeps the descriptor out of programs the game starts, which could otherwise hold
    // the lock after it ends.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Error("Cannot lock the data directory \"" + directory.string() + "\": " + FILE_NAME + ": " +
                    (errno == ELOOP ? std::string("a symbolic link is refused") : std::strerror(errno)));
    // Stored before the checks, so each throw below closes the descriptor through the destructor.
    lock.m_fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw Error("Cannot lock the data directory \"" + directory.string() + "\": " + FILE_NAME +
                    " is not a regular file");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            throw Error("Cannot lock the data directory \"" + directory.string() + "\": " + std::strerror(errno));
        char pid[32] = {};
        ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        std::string holder = n > 0 ? std::string(pid, std::size_t(n)) : std::string();
        // Keeps the leading digits: "4711\n" becomes "4711", and text without any gives an empty
        // holder.
        holder = holder.substr(0, holder.find_first_not_of("0123456789"));
        throw Error("Another copy of the game is already running with the data directory \"" +
                    directory.string() + "\"" + (holder.empty() ? "" : " (process " + holder + ")") +
                    "; close it first, or start this one with another --data-dir");
    }
    // Only to name the holder in the message above; the lock itself is the flock.
    std::string self = std::to_string(::getpid()) + "\n";
    // Written only once the lock is held, so a refused copy cannot erase the holder's id. A failed
    // write is ignored.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, self.data(), self.size(), 0);
#else
    (void)directory;
#endif
    return lock;
}

} // namespace engine
