// The complex conjugate of the field (red real, green imaginary).
#include "common.hlsl"

sampler2D s_Source : register(s0);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float2 z = tex2D(s_Source, uv).rg;
    return float4(z.x, -z.y, 0.0, 0.0);
}
