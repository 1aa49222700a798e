/*
 * Keeps the level and text of log lines in arrival order for a test to search. The listener
 * appends under the same mutex the readers take, so lines may come from another thread during a
 * read.
 */
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

// Records every log line written while it lives.
class LogCapture {
public:
    struct Entry {
        engine::LogLevel level;
        std::string message;
    };

    LogCapture() {
        m_id = engine::Log::AddListener([this](engine::LogLevel level, const std::string& message, const std::string&) {
            std::lock_guard lock(m_mutex);
            m_entries.push_back({level, message});
        });
    }
    ~LogCapture() { engine::Log::RemoveListener(m_id); }
    // The listener holds this object's address, and a copy would remove the same listener id a
    // second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries() const {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    // How many lines contain `text`.
    int Count(const std::string& text) const {
        std::lock_guard lock(m_mutex);
        int n = 0;
        // Adds 0 or 1 per line, so a text found twice in one line counts once.
        for (auto& e : m_entries) n += e.message.find(text) != std::string::npos;
        return n;
    }
    bool Contains(const std::string& text) const { return Count(text) > 0; }

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    int m_id = 0;
};
