/*
 * Keeps one process-wide clipboard in a slot that is never empty: it starts in memory, and
 * installing null restores a fresh in-memory one.
 */
#include "engine/platform/Clipboard.h"

namespace engine {

namespace {
std::unique_ptr<Clipboard>& Slot() {
    static std::unique_ptr<Clipboard> current = std::make_unique<MemoryClipboard>();
    return current;
}
} // namespace

Clipboard& Clipboard::Current() {
    return *Slot();
}

void Clipboard::SetCurrent(std::unique_ptr<Clipboard> clipboard) {
    Slot() = clipboard ? std::move(clipboard) : std::make_unique<MemoryClipboard>();
}

} // namespace engine
