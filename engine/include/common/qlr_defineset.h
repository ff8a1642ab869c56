// Named defines that select shader variants ("DEPTH", "SAMPLES=4"), and the
// sorted set of them handed to the shader compiler. Names and values are
// interned in the engine's string pool (g_pStatic), so a define is two
// pointers and defines that came through the pool compare by address.
#pragma once
#include "common/qlr_containers.h"

namespace qlr {

struct QLR_API Define {
    const char* name = nullptr;  // interned
    const char* value = nullptr; // interned, or null for a define without value

    Define() = default;
    // Both texts interned (a null value stays null).
    Define(const char* name, const char* value);
    // The value written with "%d" and interned.
    Define(const char* name, int value);
    // A define without value.
    explicit Define(const char* name);
};

// The order of define texts: null first, then byte by byte (equal
// addresses are equal). -1, 0 or +1.
QLR_API int CompareDefineTexts(const char* a, const char* b);

// The order of defines: by name, then by value; null first, texts byte by
// byte (equal addresses are equal). -1, 0 or +1.
QLR_API int CompareDefines(const Define& a, const Define& b);

// A sorted set of defines without two equal in both name and value.
class QLR_API DefineSet {
public:
    // Adds each text of the null-terminated list: the part before the first
    // "=" is the name, the rest the value (no "=": no value). A pair already
    // in the set is skipped; a full set grows to 2 x capacity + 1.
    void AddList(const char* const* texts);
    // The index of the element equal to the define in both fields, or -1.
    int Find(const Define& define) const;
    // The name when the set holds it without a value, else null.
    const char* Lookup(const char* name) const;

    uint Count() const { return m_Defines.Count(); }
    uint Capacity() const { return m_Defines.Capacity(); }
    const Define& operator[](uint index) const { return m_Defines[index]; }
    const Define* begin() const { return m_Defines.Count() ? &m_Defines[0] : nullptr; }
    const Define* end() const { return begin() + m_Defines.Count(); }
    // Room for at least n elements.
    bool Reserve(uint n) { return n <= m_Defines.Capacity() || m_Defines.SetCapacity(n); }
    // Inserts keeping the order; false for a pair already present or when
    // the set cannot grow.
    bool Add(const Define& define);

private:

    Array<Define> m_Defines;
};

} // namespace qlr
