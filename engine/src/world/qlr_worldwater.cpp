// Traces against the world's water plane.
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_worldrenderers.h"
#include "materials/qlr_material.h"

namespace qlr {

bool BaseWorld::TraceWaterSurface(const Vector3& start, const Vector3& end, MTrace* trace) const
{
    const WaterSurfaceRenderer* water = m_pWaterRenderer;
    if (!water || !trace)
        return false;
    const float level = water->GetWaterLevel();
    const float d0 = start.z - level;
    const float d1 = end.z - level;
    // Starting above and not descending.
    if (d0 > 0.0f && d1 >= d0)
        return false;
    if (d0 <= 0.0f && d1 <= 0.0f) {
        trace->allSolid = 1;
        trace->startSolid = 1;
        trace->fraction = 0.0f;
    } else {
        const float f = d0 / (d0 - d1);
        if (!(f < trace->fraction))
            return false;
        trace->fraction = f;
    }
    Material* material = water->GetMaterial();
    trace->material = material;
    trace->surfaceFlags = material ? material->GetFlags() : 0;
    trace->hitEntity = nullptr;
    trace->plane = MPlane(Vector3(0.0f, 0.0f, 1.0f), level);
    return true;
}

} // namespace qlr
