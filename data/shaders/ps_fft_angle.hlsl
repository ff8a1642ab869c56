// Bit-reversal: the texel of this row at the column the angle table (s1)
// names for this column.
#include "common.hlsl"

sampler2D s_Source : register(s0);
sampler2D s_Angle : register(s1);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float column = tex2D(s_Angle, float2(uv.x, 0.5)).r;
    return tex2D(s_Source, float2(column, uv.y));
}
