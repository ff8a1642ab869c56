#include "core/qlr_modulemakers.h"

namespace qlr {

namespace {

struct MakerEntry {
    uint typeId;
    ModuleMaker maker;
};

// Filled while the library loads, before anything reads it; a plain array
// needs no construction, so the order of the entering files does not matter.
constexpr uint MAX_MAKERS = 16;
MakerEntry g_Makers[MAX_MAKERS];
uint g_iMakers = 0;

} // namespace

bool SetModuleMaker(uint moduleTypeId, ModuleMaker maker)
{
    if (!maker || g_iMakers == MAX_MAKERS)
        return false;
    for (uint i = 0; i < g_iMakers; ++i)
        if (g_Makers[i].typeId == moduleTypeId)
            return false;
    g_Makers[g_iMakers++] = {moduleTypeId, maker};
    return true;
}

Module* MakeModule(uint moduleTypeId)
{
    for (uint i = 0; i < g_iMakers; ++i)
        if (g_Makers[i].typeId == moduleTypeId)
            return g_Makers[i].maker();
    return nullptr;
}

} // namespace qlr
