// Keys and records of the material system's caches: the key of a cached
// render target and the float key, their orderings and predicates, the
// initialisers of the screen-copy records and render-target cache slots,
// and the routine that gives back the block of a system whose construction
// failed.
#pragma once
#include "qlr_api.h"

namespace qlr {

class RefCountObject;

// The key of a render target in the material system's render-target cache:
// the first seven words are the first seven arguments of the renderer's
// render-target creation, the eighth the cache slot (0 to 63) holding it.
struct RenderTargetKey {
    uint width;
    uint height;
    int colorFormat;
    int depthFormat;
    int multisample;
    uint param1;
    uint param2;
    uint slot;
};

// A key of floats: a leading word outside the ordering, an unsigned value
// and four floats.
struct FloatKey {
    uint lead;
    uint value;
    float f[4];
};

// Orderings: -1 when x orders before y, +1 after, 0 equal. Words are
// compared in order as unsigned or signed (formats and multisampling are
// signed), the first difference deciding.
QLR_API int CompareRenderTargetKey(const RenderTargetKey* x, const RenderTargetKey* y);
// The ordering itself, inline for the cache's searches; the slot counts
// only when withSlot is set.
inline int CompareRenderTargetWords(const RenderTargetKey* x, const RenderTargetKey* y, bool withSlot)
{
    auto order = [](auto a, auto b) { return a < b ? -1 : a > b ? 1 : 0; };
    int r;
    if ((r = order(x->width, y->width)) || (r = order(x->height, y->height)) ||
        (r = order(x->colorFormat, y->colorFormat)) || (r = order(x->depthFormat, y->depthFormat)) ||
        (r = order(x->multisample, y->multisample)) || (r = order(x->param1, y->param1)) ||
        (r = order(x->param2, y->param2)))
        return r;
    return withSlot ? order(x->slot, y->slot) : 0;
}
// A key folded into four words that order as CompareRenderTargetWords does
// with the slot: two description words to a word, the signed ones shifted
// to order as unsigned, the slot in the low half of the last. The cache
// searches these: a few word compares where the key takes up to eight.
struct RenderTargetOrder {
    uint64 words[4];

    static RenderTargetOrder From(const RenderTargetKey& key)
    {
        auto u = [](int v) { return static_cast<uint64>(static_cast<uint>(v) ^ 0x80000000u); };
        return RenderTargetOrder{{uint64(key.width) << 32 | key.height,
                                  u(key.colorFormat) << 32 | u(key.depthFormat),
                                  u(key.multisample) << 32 | key.param1, uint64(key.param2) << 32 | key.slot}};
    }
    uint Slot() const { return static_cast<uint>(words[3]); }
    // The same description, whatever the slots.
    bool SameDesc(const RenderTargetOrder& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] &&
               (words[3] >> 32) == (other.words[3] >> 32);
    }
    bool operator<(const RenderTargetOrder& other) const
    {
        if (words[0] != other.words[0])
            return words[0] < other.words[0];
        if (words[1] != other.words[1])
            return words[1] < other.words[1];
        if (words[2] != other.words[2])
            return words[2] < other.words[2];
        return words[3] < other.words[3];
    }
};
// The same over the seven description words (the slot left out).
QLR_API int CompareRenderTargetDesc(const RenderTargetKey* x, const RenderTargetKey* y);
QLR_API bool RenderTargetKeyGreater(const RenderTargetKey* x, const RenderTargetKey* y);
QLR_API bool RenderTargetKeyEqual(const RenderTargetKey* x, const RenderTargetKey* y);
// The value, then the four floats; a float pair that is neither smaller nor
// larger (equal, or a NaN on either side) passes to the next.
QLR_API int CompareFloatKey(const FloatKey* x, const FloatKey* y);
QLR_API bool FloatKeyGreater(const FloatKey* x, const FloatKey* y);
QLR_API bool FloatKeyEqual(const FloatKey* x, const FloatKey* y);

// One of the material system's six records: two words and a counted
// reference that the record's destructor releases.
struct MaterialSystemRecord {
    void* first;
    void* second;
    RefCountObject* reference;
    ~MaterialSystemRecord();
};
// One of the 64 slots of the render-target cache: the time of its last use
// as two halves, a use count and a counted reference to the target.
struct RenderTargetCacheSlot {
    uint lastUseLow;
    uint lastUseHigh;
    uint useCount;
    RefCountObject* target;
};
QLR_API void InitMaterialSystemRecord(MaterialSystemRecord* record);
QLR_API void InitRenderTargetCacheSlot(RenderTargetCacheSlot* slot);
// Gives back the block of a material system whose construction failed.
QLR_API void FreeMaterialSystemBlock(void* block);

} // namespace qlr
