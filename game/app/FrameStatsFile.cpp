/*
 * Writes frame timings as CSV; a failed write is only noted in `m_failed`, and Close reports it.
 */
#include "game/app/FrameStatsFile.h"

#include <cinttypes>

namespace drift {

bool FrameStatsFile::Open(const std::string& path) {
    Close();
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) return false;
    m_failed = std::fputs("frame,cpu_ms,render_ms,allocations\n", m_file) < 0;
    return true;
}

void FrameStatsFile::Write(const engine::FrameTimes& t) {
    if (!m_file) return;
    if (std::fprintf(m_file, "%ld,%.4f,%.4f,%" PRIu64 "\n", t.frame, t.cpuSeconds * 1000,
                     t.renderSeconds * 1000, t.allocations) < 0)
        m_failed = true;
}

bool FrameStatsFile::Close() {
    if (!m_file) return !m_failed;
    // fclose writes out the buffer, so a full disk may show up only here. It stands first in the
    // test, so the file is closed even after a failed write.
    bool ok = std::fclose(m_file) == 0 && !m_failed;
    m_file = nullptr;
    m_failed = false;
    return ok;
}

} // namespace drift
