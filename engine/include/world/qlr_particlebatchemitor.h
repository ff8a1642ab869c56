// An emitter's definition as the particle materials read it from a particle
// batch's mesh record: the row of the emitter's parameter texture in the
// particle system (GetParamTexture), then the three values the vertex
// shaders take (a value the system keeps for them, the effect's size and
// stretch). The particle subsystem's emitter definitions implement it.
#pragma once

#include "common/qlr_strings.h"

namespace qlr {

class QLR_API ParticleBatchEmitor {
public:
    virtual ~ParticleBatchEmitor() = default;
    virtual uint GetParamRow() const = 0;
    virtual float GetShaderParm() const = 0;
    virtual float GetSize() const = 0;
    virtual float GetStretch() const = 0;
};

} // namespace qlr
