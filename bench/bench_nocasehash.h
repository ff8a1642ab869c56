#pragma once
// The standard map's peers keyed by text without regard to case, hashed and
// compared the way the engine's case-insensitive maps do.
#include <cstddef>

#include "common/qlr_hashmap.h"

struct NoCaseHash {
    size_t operator()(const char* s) const { return qlr::HashTraitsI::Hash(s); }
};
struct NoCaseEqual {
    bool operator()(const char* a, const char* b) const { return qlr::HashTraitsI::Equal(a, b); }
};
