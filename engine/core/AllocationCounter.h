#pragma once
#include <cstdint>

namespace engine {

// Counts heap allocations made through operator new (and by the physics library, which reports
// its own), so a frame's allocations can be measured. Counting is one relaxed atomic add.
class AllocationCounter {
public:
    static uint64_t Count();
    // For allocators that bypass operator new.
    static void Note();
};

} // namespace engine
