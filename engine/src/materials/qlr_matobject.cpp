// The world's answers about drawn objects and lights to the lit surface
// classes.
#include "materials/qlr_matobject.h"

#include <cmath>
#include <cstring>

#include "script/qlr_scriptvariable.h"

namespace qlr {

namespace {

MaterialObjectHooks s_ObjectHooks;
const Variable* s_pNormalMaps = nullptr;

} // namespace

void SetMaterialObjectHooks(const MaterialObjectHooks& hooks)
{
    s_ObjectHooks = hooks;
}

const MaterialObjectHooks& GetMaterialObjectHooks()
{
    return s_ObjectHooks;
}

void SetNormalMapsSwitch(const Variable* variable)
{
    s_pNormalMaps = variable;
}

const Variable* GetNormalMapsSwitch()
{
    return s_pNormalMaps;
}

bool NormalMapsEnabled()
{
    return !s_pNormalMaps || s_pNormalMaps->value.i != 0;
}

void GetMaterialObjectRows(const ModelContext* context, float out[4][4])
{
    static const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};
    std::memcpy(out, identity, sizeof identity);
    if (!context)
        return;
    if (s_ObjectHooks.worldRows)
        s_ObjectHooks.worldRows(context, out);
    if (s_ObjectHooks.instanceInfo) {
        const Vector4 info = s_ObjectHooks.instanceInfo(context);
        out[3][0] = info.x;
        out[3][1] = info.y;
        out[3][2] = info.z;
        out[3][3] = info.w;
    }
    for (uint row = 0; row < 4; ++row)
        for (float& v : out[row])
            if (!std::isfinite(v))
                v = 0.0f;
}

} // namespace qlr
