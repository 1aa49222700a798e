/*
 * Replaces the program's global operator new and delete with malloc and free plus a counter. The
 * array and nothrow forms pass through the plain operator new, so a request is counted once
 * whichever of them is used. Frees are not subtracted, so two Count readings differ by the
 * allocations noted between them.
 */
#include "engine/core/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace engine {

namespace {
std::atomic<uint64_t> g_allocations{0};
} // namespace

uint64_t AllocationCounter::Count() {
    return g_allocations.load(std::memory_order_relaxed);
}

void AllocationCounter::Note() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace engine

// The replaceable global allocation functions, counting; memory comes from malloc as before.
void* operator new(std::size_t size) {
    engine::AllocationCounter::Note();
    // malloc(0) may return null, which would look like running out of memory.
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        // The handler may free memory for another try; the loop ends when malloc succeeds, the
        // handler throws or none is installed.
        handler();
    }
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
