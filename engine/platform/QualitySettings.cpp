/*
 * Keeps the current level and the last expensive flag in file-level variables and announces each
 * set through the event.
 */
#include "engine/platform/QualitySettings.h"

#include <algorithm>

namespace engine {

namespace {
int g_level = QualitySettings::HIGH;
bool g_expensive = false;
} // namespace

Event<int, bool> QualitySettings::onQualityLevelChanged;

int QualitySettings::GetQualityLevel() { return g_level; }

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    // Index 5 becomes 1 and -1 becomes 0. Both variables are written before the event, so handlers
    // read the new state.
    g_level = std::clamp(index, 0, PRESET_COUNT - 1);
    g_expensive = applyExpensiveChanges;
    onQualityLevelChanged.Raise(g_level, applyExpensiveChanges);
}

bool QualitySettings::lastChangeWasExpensive() { return g_expensive; }

void QualitySettings::ResetForTests() {
    g_level = HIGH;
    g_expensive = false;
    onQualityLevelChanged.Clear();
}

} // namespace engine
