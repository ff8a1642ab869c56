// Stand-in: an emitter's definition holding the values the particle
// materials read: the row of its parameter texture, the value the system
// keeps for the vertex shaders, the effect's size and stretch.
#pragma once

#include "world/qlr_particlebatchemitor.h"

namespace qlr {

class QLR_API StandInEmitorDef : public ParticleBatchEmitor {
public:
    StandInEmitorDef() = default;
    StandInEmitorDef(uchar row, float shaderParm, float size, float stretch)
        : parameterTexture(row), shaderParm(shaderParm), size(size), stretch(stretch)
    {
    }
    uint GetParamRow() const override { return parameterTexture; }
    float GetShaderParm() const override { return shaderParm; }
    float GetSize() const override { return size; }
    float GetStretch() const override { return stretch; }

    uchar parameterTexture = 0;
    float shaderParm = 0.0f;
    float size = 0.0f;
    float stretch = 0.0f;
};

} // namespace qlr
