/*
 * Loads a whole regular file into a byte vector through one shared routine, which opens the path,
 * checks type and size on the open descriptor, then reads exactly the size found. The two public
 * functions differ only in whether links are followed, which size limit applies and whether a
 * reason is reported.
 */
#include "engine/core/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

FileReadResult Read(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes, bool followLinks,
                    std::string* why) {
    // Cleared before anything can fail, so a caller never sees old bytes after a refusal.
    out.clear();
    auto fail = [why](FileReadResult r, std::string reason) {
        if (why) *why = std::move(reason);
        return r;
    };
    // Non-blocking so that opening a FIFO returns at once; the flag is dropped once it is known to be a file.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (errno == ENOENT) return fail(FileReadResult::Missing, "no such file");
        if (errno == ELOOP) return fail(FileReadResult::NotAFile, "a symbolic link");
        return fail(FileReadResult::Failed, std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The text is taken before close, which may overwrite errno.
        std::string reason = std::strerror(errno);
        ::close(fd);
        return fail(FileReadResult::Failed, reason);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(FileReadResult::NotAFile, "not a regular file");
    }
    // The sign is tested first because a negative size would turn huge in the unsigned cast. A
    // file of exactly maxBytes passes.
    if (st.st_size < 0 || std::uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(FileReadResult::TooBig, std::to_string(st.st_size) + " bytes, over the limit of " +
                                                std::to_string(maxBytes));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    // One read may return fewer bytes than asked, so each pass continues at got; an interrupted
    // call is retried.
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    // Both a read error and an early end land here: with 60 of 100 bytes read, the partial content
    // is dropped.
    if (got != out.size()) {
        out.clear();
        return fail(FileReadResult::Failed, "the file changed while it was read");
    }
    return FileReadResult::Ok;
}

} // namespace

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    return Read(path, out, std::numeric_limits<std::size_t>::max(), true, nullptr) == FileReadResult::Ok;
}

FileReadResult ReadDataFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes,
                            std::string* why) {
    return Read(path, out, maxBytes, false, why);
}

} // namespace engine
