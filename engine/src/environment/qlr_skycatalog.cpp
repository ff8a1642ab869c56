#include "environment/qlr_skycatalog.h"

#include <cstring>

#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_iff.h"
#include "files/qlr_readnamedfile.h"

namespace qlr {

namespace {

float LittleFloat(const uchar* p)
{
    const uint bits = uint(p[0]) | uint(p[1]) << 8 | uint(p[2]) << 16 | uint(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

SkyCatalog& SkyCatalog::Get()
{
    static SkyCatalog catalog;
    return catalog;
}

void SkyCatalog::Clear()
{
    m_Stars.clear();
    m_iUnusable = 0;
}

uint SkyCatalog::Load(uint n)
{
    if (Count() >= n)
        return n;
    uint held = 0;
    if (!ReadNamedFile(CStr(FILE_NAME), [&](CInputStream* stream) {
            held = Load(stream, n);
            return true;
        })) {
        // Real stars were asked for: a missing catalogue is reported.
        LogSeamF(4, "Stars catalog %s failure - using random stars", FILE_NAME);
        return 0;
    }
    return held;
}

uint SkyCatalog::Load(CInputStream* stream, uint n)
{
    if (Count() >= n)
        return n;
    IFFInput iff;
    HunkID form;
    if (!iff.Open(stream, form) || form != HunkID("STAR")) {
        LogSeamF(4, "Stars catalog %s failure - using random stars", FILE_NAME);
        return 0;
    }
    uchar total[4] = {};
    const uint declared = iff.Read(total, 4) == 4
                              ? uint(total[0]) | uint(total[1]) << 8 | uint(total[2]) << 16 | uint(total[3]) << 24
                              : 0u;
    const uint m = n < declared ? n : declared;
    if (m > Count())
        Reserve(m);
    // The first records held came from the file's first usable items: those
    // are passed over, the rest appended.
    const uint already = Count();
    uint passed = 0;
    HunkID id;
    int length;
    while (Count() < m && (length = iff.BeginHunk(id)) >= 0) {
        if (id != HunkID("ITEM")) {
            iff.EndHunk(true);
            continue;
        }
        // An item too short for a record is not read past its end.
        uchar bytes[RECORD_SIZE];
        if (length < int(RECORD_SIZE) || iff.Read(bytes, int(RECORD_SIZE)) != int(RECORD_SIZE)) {
            ++m_iUnusable;
            iff.EndHunk(true);
            continue;
        }
        iff.EndHunk(true);
        if (passed < already) {
            ++passed;
            continue;
        }
        SkyCatalogStar star;
        star.ra = LittleFloat(bytes);
        star.dec = LittleFloat(bytes + 4);
        star.properMotionRa = LittleFloat(bytes + 8);
        star.properMotionDec = LittleFloat(bytes + 12);
        star.parallax = LittleFloat(bytes + 16);
        star.magnitude = LittleFloat(bytes + 20);
        star.blue = bytes[24];
        star.green = bytes[25];
        star.red = bytes[26];
        star.unused = bytes[27];
        m_Stars.push_back(star);
    }
    if (Count() != m)
        LogSeamF(3, "SkyCatalog: unable to load all stars (%d)", int(n));
    return Count();
}

} // namespace qlr
