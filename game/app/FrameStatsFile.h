#pragma once
#include "engine/platform/Application.h"

#include <cstdio>
#include <string>

namespace drift {

// --stats: one CSV line per frame ("frame,cpu_ms,render_ms,allocations"), buffered and flushed
// when closed, so writing it does not show up in the frames it measures.
class FrameStatsFile {
public:
    FrameStatsFile() = default;
    FrameStatsFile(const FrameStatsFile&) = delete;
    FrameStatsFile& operator=(const FrameStatsFile&) = delete;
    ~FrameStatsFile() { Close(); }

    // False when the file cannot be created.
    bool Open(const std::string& path);
    void Write(const engine::FrameTimes& t);
    // False when something could not be written.
    bool Close();

private:
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};

} // namespace drift
