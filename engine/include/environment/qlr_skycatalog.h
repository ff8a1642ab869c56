// The star catalogue "stars.data", one process-wide array of its records
// in file order (brightest first). It only grows: a later request for more
// stars appends the further records of the file.
//
// The file is a "FORM" container of form "STAR": a little-endian 32-bit
// star total, then hunks; each "ITEM" hunk holds one 28-byte record, other
// hunks are skipped.
#pragma once
#include <vector>

#include "qlr_api.h"

namespace qlr {

class CInputStream;

// One catalogue record, little-endian in the file.
struct SkyCatalogStar {
    float ra;             // hours, J2000.0
    float dec;            // degrees
    float properMotionRa; // mas per year
    float properMotionDec;
    float parallax; // mas
    float magnitude;
    uchar blue;
    uchar green;
    uchar red;
    uchar unused;
};
static_assert(sizeof(SkyCatalogStar) == 28, "a catalogue record is 28 bytes");

class QLR_API SkyCatalog {
public:
    static constexpr const char* FILE_NAME = "stars.data";
    static constexpr uint RECORD_SIZE = 28;

    // The process-wide catalogue.
    static SkyCatalog& Get();

    // Makes sure the first n stars of "stars.data" are held: the number now
    // held (n at once when at least n are), or 0, logged, when the file is
    // missing or not of the "STAR" form.
    uint Load(uint n);
    // The same over an open stream of the file's bytes.
    uint Load(CInputStream* stream, uint n);
    void Reserve(uint n) { m_Stars.reserve(n); }
    uint Count() const { return static_cast<uint>(m_Stars.size()); }
    const SkyCatalogStar& operator[](uint i) const { return m_Stars[i]; }
    // "ITEM" hunks too short for a record, skipped by the loads so far.
    uint GetUnusableItems() const { return m_iUnusable; }
    // Forgets every star (a new file is read from its start).
    void Clear();

private:
    std::vector<SkyCatalogStar> m_Stars;
    uint m_iUnusable = 0;
};

} // namespace qlr
