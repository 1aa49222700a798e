/*
 * Swaps a data file for a new one as a whole and, in browser builds, starts the copy to lasting
 * storage. The writer does not start that copy itself, so its caller has to once the write
 * succeeded.
 */
#include "engine/platform/PersistentFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

void PersistentFilesCommitted() {
#ifdef __EMSCRIPTEN__
    // A page that defines no such hook is fine: the call then does nothing.
    EM_ASM({
        if (Module.driftPersist) Module.driftPersist();
    });
#endif
}

bool WriteDataFileAtomically(const std::filesystem::path& path, const void* data, size_t size, const std::string& what) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    // A fresh file, never one planted under that name: a link there would make us write elsewhere.
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Cannot write " + what + " " + tmp.string() + ": " + std::strerror(errno));
        return false;
    }
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    // A write may take only part: of 10000 bytes it may accept 4096, and the next pass sends the
    // other 5904. With size 0 the loop is skipped and an empty file replaces the target.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Log::Error("Cannot write " + what + " " + tmp.string() + ": " + std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    bool ok = ::fsync(fd) == 0;
    // Close comes first in the condition so the descriptor is released even when the flush failed.
    ok = (::close(fd) == 0) && ok;
    // A failed flush or close skips the rename, so the old file stays in place.
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::Error("Cannot write " + what + " " + path.string() + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is flushed.
    int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}


} // namespace engine
