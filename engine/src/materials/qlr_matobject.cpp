// The drawn object's register block, and the switch for normal maps.
#include "materials/qlr_matobject.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_materialhost.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

namespace {

const Variable* s_pNormalMaps = nullptr;
const Variable* s_pParallax = nullptr;

} // namespace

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

void SetParallaxSwitch(const Variable* variable)
{
    s_pParallax = variable;
}

const Variable* GetParallaxSwitch()
{
    return s_pParallax;
}

bool ParallaxEnabled()
{
    return !s_pParallax || s_pParallax->value.i != 0;
}

void GetMaterialObjectRows(const MaterialHost* host, const DrawnObject* context, float out[4][4])
{
    const MaterialHost& world = MaterialHost::Of(host);
    static const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};
    std::memcpy(out, identity, sizeof identity);
    if (!context)
        return;
    world.WorldRows(context, out);
    const Vector4 info = world.InstanceInfo(context);
    out[3][0] = info.x;
    out[3][1] = info.y;
    out[3][2] = info.z;
    out[3][3] = info.w;
    for (uint row = 0; row < 4; ++row)
        for (float& v : out[row])
            if (!std::isfinite(v))
                v = 0.0f;
}

} // namespace qlr
