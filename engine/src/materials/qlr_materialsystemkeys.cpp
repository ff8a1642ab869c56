#include "materials/qlr_materialsystemkeys.h"

#include "common/qlr_memory.h"
#include "common/qlr_refcount.h"

namespace qlr {

int CompareRenderTargetKey(const RenderTargetKey* x, const RenderTargetKey* y)
{
    return CompareRenderTargetWords(x, y, true);
}

int CompareRenderTargetDesc(const RenderTargetKey* x, const RenderTargetKey* y)
{
    return CompareRenderTargetWords(x, y, false);
}

bool RenderTargetKeyGreater(const RenderTargetKey* x, const RenderTargetKey* y)
{
    return CompareRenderTargetKey(x, y) == 1;
}

bool RenderTargetKeyEqual(const RenderTargetKey* x, const RenderTargetKey* y)
{
    return CompareRenderTargetKey(x, y) == 0;
}

int CompareFloatKey(const FloatKey* x, const FloatKey* y)
{
    if (x->value != y->value)
        return x->value < y->value ? -1 : 1;
    for (int i = 0; i < 4; ++i) {
        const double a = x->f[i];
        const double b = y->f[i];
        if (a < b)
            return -1;
        if (a > b)
            return 1;
    }
    return 0;
}

bool FloatKeyGreater(const FloatKey* x, const FloatKey* y)
{
    return CompareFloatKey(x, y) == 1;
}

bool FloatKeyEqual(const FloatKey* x, const FloatKey* y)
{
    return CompareFloatKey(x, y) == 0;
}

MaterialSystemRecord::~MaterialSystemRecord()
{
    if (reference) {
        reference->Release();
        reference = nullptr;
    }
}

void InitMaterialSystemRecord(MaterialSystemRecord* record)
{
    record->first = nullptr;
    record->second = nullptr;
    record->reference = nullptr;
}

void InitRenderTargetCacheSlot(RenderTargetCacheSlot* slot)
{
    slot->lastUseLow = 0;
    slot->lastUseHigh = 0;
    slot->useCount = 0;
    slot->target = nullptr;
}

void FreeMaterialSystemBlock(void* block)
{
    MemoryManager::Free(block);
}

} // namespace qlr
