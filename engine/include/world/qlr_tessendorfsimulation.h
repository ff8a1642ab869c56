// The ocean's wave simulation as the water classes read it: its height map,
// the render target the simulation fills (null: none). The sky subsystem's
// Tessendorf simulation implements it.
#pragma once

#include "qlr_api.h"

namespace qlr {

class Texture;

class QLR_API TessendorfSimulation {
public:
    virtual ~TessendorfSimulation() = default;
    virtual Texture* GetHeightMap() const = 0;
};

} // namespace qlr
