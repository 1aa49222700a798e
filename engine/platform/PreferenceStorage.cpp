/*
 * Holds the process-wide store in a function-local static, created in memory on first use.
 * SetCurrent never leaves the slot null, so Current() can dereference it without a check.
 */
#include "engine/platform/PreferenceStorage.h"

#include "engine/platform/MemoryPreferenceStorage.h"

namespace engine {

namespace {
std::unique_ptr<PreferenceStorage>& CurrentSlot() {
    static std::unique_ptr<PreferenceStorage> current = std::make_unique<MemoryPreferenceStorage>();
    return current;
}
} // namespace

PreferenceStorage& PreferenceStorage::Current() {
    return *CurrentSlot();
}

void PreferenceStorage::SetCurrent(std::unique_ptr<PreferenceStorage> storage) {
    CurrentSlot() = storage ? std::move(storage) : std::make_unique<MemoryPreferenceStorage>();
}

} // namespace engine
