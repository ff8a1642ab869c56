// Stand-in: the wave simulation; its height map is the render target the
// simulation fills (here: what the owner hands it; null without).
#pragma once

#include "common/qlr_memory.h"
#include "world/qlr_tessendorfsimulation.h"

namespace qlr {

class QLR_API StandInTessendorfSimulation : public TessendorfSimulation {
public:
    QLR_MEMORY_OPERATORS
    Texture* GetHeightMap() const override { return m_pHeightMap; }
    void SetHeightMap(Texture* map) { m_pHeightMap = map; }

private:
    Texture* m_pHeightMap = nullptr;
};

} // namespace qlr
