// The ocean renderer as the pipeline reads it for the water classes: its
// material (the sea's own) and its wave simulation. The sky subsystem's ocean
// renderer implements it; until that subsystem exists the world manager
// makes the stand-in's ("OceanRenderer").
#pragma once

#include "world/qlr_worldrenderers.h"

namespace qlr {

class TessendorfSimulation;

class QLR_API OceanRenderer : public WaterSurfaceRenderer {
    QLR_TYPE_INFO(OceanRenderer, WaterSurfaceRenderer, TYPEID_OCEANRENDERER)
public:
    virtual TessendorfSimulation* GetSimulation() = 0;
};

} // namespace qlr
