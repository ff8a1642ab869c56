// A terrain block as the world's leaves hold it: its terrain and box,
// whether it is disabled, its static lights, its trace stamp, its
// dynamic-light marks (a light reaches the block when the block says so)
// and the frame it was last handed to its terrain as visible. The terrain
// subsystem's blocks implement it.
#pragma once

#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"

namespace qlr {

class ILight;
class Terrain;

class QLR_API TerrainBlock {
public:
    virtual ~TerrainBlock() = default;
    virtual Terrain* GetTerrain() const = 0;
    virtual const AAB& GetBoundingBox() const = 0;
    virtual bool IsDisabled() const = 0;
    virtual void AddSLight(ILight* light) = 0;
    virtual void RemoveSLight(ILight* light) = 0;
    // False when the block already carries the stamp.
    virtual bool SetTraceCount(uint stamp) = 0;
    // False for a block the light does not reach; masks of one frame add up.
    virtual bool MarkDynamicLight(ILight* light, uint mask, uint frame) = 0;
    virtual uint GetVisFrame() const = 0;
    virtual void SetVisFrame(uint frame) = 0;
};

} // namespace qlr
