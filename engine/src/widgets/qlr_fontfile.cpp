#include "widgets/qlr_fontfile.h"

#include <cstring>

#include "common/qlr_endian.h"
#include "common/qlr_memory.h"
#include "files/qlr_iff.h"

namespace qlr {

namespace {

// A chunk's body read whole, with a cursor that never passes its end.
struct FontChunk {
    const uchar* data = nullptr;
    uint size = 0;
    uint at = 0;

    bool Has(uint bytes) const { return size - at >= bytes; }
    uint U32()
    {
        const uchar* p = data + at;
        at += 4;
        return LoadLE32(p);
    }
    ushort U16()
    {
        const uchar* p = data + at;
        at += 2;
        return LoadLE16(p);
    }
};

constexpr uint kMaxFaceName = 255;

} // namespace

bool FontFile::Read(CInputStream& stream)
{
    HunkID form;
    IFFInput in;
    if (!in.Open(&stream, form))
        return false;
    if (form == HunkID("FNT2"))
        version = 2;
    else if (form == HunkID("FNT3"))
        version = 3;
    else
        return false;
    HunkID id;
    int length;
    bool ok = true;
    while (ok && (length = in.BeginHunk(id)) != -1) {
        const bool known = id == HunkID("HEAD") || id == HunkID("GLPS") || id == HunkID("TCRD") || id == HunkID("KERN");
        void* body = nullptr;
        int size = 0;
        if (known && length > 0)
            in.LoadHunk(&body, &size);
        FontChunk c{static_cast<const uchar*>(body), body ? uint(size) : 0u, 0};
        if (id == HunkID("HEAD")) {
            // The face name: a byte count (all bits set: none) and the bytes
            // with their terminating zero; at most 255 are kept.
            faceName = "";
            if (c.Has(4)) {
                const uint n = c.U32();
                if (n != 0xFFFFFFFFu) {
                    const uint avail = c.size - c.at;
                    const uint take = n < avail ? n : avail;
                    uint keep = take < kMaxFaceName ? take : kMaxFaceName;
                    const char* text = reinterpret_cast<const char*>(c.data + c.at);
                    const void* zero = std::memchr(text, 0, keep);
                    if (zero)
                        keep = uint(static_cast<const char*>(zero) - text);
                    faceName.Assign(text, keep);
                    c.at += take;
                }
            }
            if (c.Has(8)) {
                unscaledHeight = c.U32();
                verticalOffset = int(c.U32());
            } else {
                ok = false;
            }
        } else if (id == HunkID("GLPS")) {
            if (!c.Has(16)) {
                ok = false;
            } else {
                c.U32();
                c.U32();
                glyphCount = c.U32();
                const uint rangeCount = c.U32();
                if (rangeCount > (c.size - c.at) / 4) {
                    ok = false;
                } else {
                    ranges.Clear();
                    for (uint i = 0; i < rangeCount; ++i) {
                        Range r;
                        r.first = c.U16();
                        r.count = c.U16();
                        ranges.Insert(r);
                    }
                }
            }
        } else if (id == HunkID("TCRD")) {
            const uint record = version == 2 ? 8 : 12;
            glyphs.Clear();
            while (c.Has(record)) {
                GlyphRect g;
                g.x = c.U16();
                g.y = c.U16();
                g.width = c.U16();
                g.height = c.U16();
                g.left = version == 2 ? 0 : short(c.U16());
                g.right = version == 2 ? 0 : short(c.U16());
                glyphs.Insert(g);
            }
        } else if (id == HunkID("KERN")) {
            kerning.Clear();
            while (c.Has(8)) {
                KernPair k;
                k.first = c.U16();
                k.second = c.U16();
                k.amount = int(c.U32());
                kerning.Insert(k);
            }
        }
        if (body)
            IFFInput::UnloadHunk(body);
        in.EndHunk(true);
    }
    return ok;
}

} // namespace qlr
