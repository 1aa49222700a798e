#pragma once
#include <array>
#include <atomic>
#include <cstddef>

namespace engine {

// A single-producer, single-consumer ring of plain values: the main thread pushes, the audio thread
// pops, neither ever waits for the other. Push fails (and the caller drops the item) when full.
template <class T, size_t N> class SpscQueue {
    static_assert((N & (N - 1)) == 0, "capacity must be a power of two");

public:
    bool Push(const T& value) {
        size_t head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) >= N) return false;
        m_items[head & (N - 1)] = value;
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }
    bool Pop(T& out) {
        size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail == m_head.load(std::memory_order_acquire)) return false;
        out = m_items[tail & (N - 1)];
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, N> m_items{};
    alignas(64) std::atomic<size_t> m_head{0};
    alignas(64) std::atomic<size_t> m_tail{0};
};

} // namespace engine
