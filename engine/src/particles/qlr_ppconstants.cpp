#include "particles/qlr_ppconstants.h"

#include <cmath>

#include "render/qlr_renderer.h"

namespace qlr {

namespace {

constexpr uint kMaxRows = 16;

void Send(bool vertex, uint reg, const float (*rows)[4], uint count)
{
    Renderer* r = g_pRender;
    if (!r || !rows)
        return;
    float data[kMaxRows][4];
    if (count > kMaxRows)
        count = kMaxRows;
    for (uint i = 0; i < count; ++i)
        for (uint k = 0; k < 4; ++k)
            data[i][k] = std::isfinite(rows[i][k]) ? rows[i][k] : 0.0f;
    if (vertex)
        r->SetVertexShaderConstantF(reg, data[0], count);
    else
        r->SetPixelShaderConstantF(reg, data[0], count);
}

} // namespace

void SendFiniteVS(uint reg, const float (*rows)[4], uint count)
{
    Send(true, reg, rows, count);
}

void SendFinitePS(uint reg, const float (*rows)[4], uint count)
{
    Send(false, reg, rows, count);
}

void SendFiniteVS(uint reg, float x, float y, float z, float w)
{
    const float row[1][4] = {{x, y, z, w}};
    Send(true, reg, row, 1);
}

void SendFinitePS(uint reg, float x, float y, float z, float w)
{
    const float row[1][4] = {{x, y, z, w}};
    Send(false, reg, row, 1);
}

} // namespace qlr
