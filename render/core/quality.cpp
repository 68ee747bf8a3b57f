// quality.cpp: the quality levels' names.
#include "render/core/quality.h"

// Indexed by level: designedQuality (0) first, lowestQuality (3) last.
static const char* const names[qualityLevels] = {"designed", "high", "medium", "low"};

const char* qualityName(int level) {
    return level >= 0 && level < qualityLevels ? names[level] : nullptr;
}

// Exact, case-sensitive match against each name in turn.
int qualityLevel(std::string_view name) {
    for (int level = 0; level < qualityLevels; level++)
        if (name == names[level]) return level;
    return -1;
}
