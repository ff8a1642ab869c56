// Keys of the maps of material names: texts compared without regard to
// case (only A-Z folded, as the engine's case-free comparison folds), with
// the engine's case-free hash. The comparison runs through the bytes that
// agree as they are and folds only where two differ: names of one
// collection mostly share their long folder part.
#pragma once
#include "common/qlr_strings.h"

namespace qlr {

struct MaterialNameTraits {
    static uint Hash(CStr key) { return GetHashValueI(key); }
    static bool Equal(CStr a, CStr b)
    {
        const char* p = a.cstr();
        const char* q = b.cstr();
        if (p == q)
            return true;
        for (;; ++p, ++q) {
            const char x = *p;
            const char y = *q;
            if (x != y) {
                if (FoldAscii(x) != FoldAscii(y))
                    return false;
            } else if (x == 0) {
                return true;
            }
        }
    }
};

} // namespace qlr
