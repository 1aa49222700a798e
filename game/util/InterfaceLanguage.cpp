/*
 * Keeps the interface language in one process-wide atomic; relaxed order gives readers a whole
 * value but orders no other data.
 */
#include "game/util/InterfaceLanguage.h"

#include <atomic>

namespace drift {

namespace {
std::atomic<SystemLanguage> currentLanguage{SystemLanguage{}};
} // namespace

SystemLanguage InterfaceLanguage::Current() { return currentLanguage.load(std::memory_order_relaxed); }

void InterfaceLanguage::Set(SystemLanguage language) { currentLanguage.store(language, std::memory_order_relaxed); }

} // namespace drift
