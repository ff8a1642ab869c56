// The ocean renderer as the pipeline reads it for the water classes: its
// material (the sea's own) and the height map of its wave simulation. The sky subsystem's ocean
// renderer implements it; until that subsystem exists the world manager
// makes the stand-in's ("OceanRenderer").
#pragma once

#include "world/qlr_worldrenderers.h"

namespace qlr {

class Texture;

class QLR_API OceanRenderer : public WaterSurfaceRenderer {
    QLR_TYPE_INFO(OceanRenderer, WaterSurfaceRenderer, TYPEID_OCEANRENDERER)
public:
    // The render target the wave simulation fills (null: none).
    virtual Texture* GetHeightMap() const = 0;
};

} // namespace qlr
