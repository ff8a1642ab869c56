// The world's answers about drawn objects and lights.
#include "materials/qlr_matobject.h"

namespace qlr {

namespace {

MaterialObjectHooks s_ObjectHooks;

} // namespace

void SetMaterialObjectHooks(const MaterialObjectHooks& hooks)
{
    // The switch belongs to the script context, which may have set it first.
    bool (*normalMaps)() = s_ObjectHooks.normalMaps;
    s_ObjectHooks = hooks;
    if (!s_ObjectHooks.normalMaps)
        s_ObjectHooks.normalMaps = normalMaps;
}

const MaterialObjectHooks& GetMaterialObjectHooks()
{
    return s_ObjectHooks;
}

void SetMaterialNormalMapSwitch(bool (*normalMaps)())
{
    s_ObjectHooks.normalMaps = normalMaps;
}

} // namespace qlr
