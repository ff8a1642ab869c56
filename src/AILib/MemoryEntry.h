// One need or solution in the experts' memory: the expert that wrote it,
// the record, and where it sorts. Entries sort by priority, highest first,
// and among equal priorities the newest first (the larger sequence). The
// key is the form a save keeps that order in: the negated priority lowered
// by a tenth for each older entry of that priority (its step).
#pragma once

#include <cstdint>

#include "AILib/ExpertSolution.h"

class ExpertBase;

struct MemoryEntry {
    float key = 0.0f;
    ExpertBase* expert = nullptr;
    ExpertSolution record;
    std::int32_t step = 0;
    std::uint64_t sequence = 0;
};
