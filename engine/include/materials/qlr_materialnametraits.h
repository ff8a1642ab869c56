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

// A material name with its case-free hash, taken once: the file reader
// looks one name up in its collection and in the material system and
// enters it in both, and the maps take the hash the key brings.
struct HashedMaterialName {
    const char* text = nullptr;
    uint hash = 0;

    HashedMaterialName() = default;
    // Hashes the name (a null name hashes as an empty one).
    explicit HashedMaterialName(CStr name) : text(name.cstr()), hash(MaterialNameTraits::Hash(name)) {}
    // Another text of the same name (equal without regard to case).
    HashedMaterialName(const char* sameName, uint nameHash) : text(sameName), hash(nameHash) {}
    CStr Name() const { return CStr(text); }
};

struct HashedMaterialNameTraits {
    static uint Hash(const HashedMaterialName& key) { return key.hash; }
    static bool Equal(const HashedMaterialName& a, const HashedMaterialName& b)
    {
        return MaterialNameTraits::Equal(CStr(a.text), CStr(b.text));
    }
};

} // namespace qlr
