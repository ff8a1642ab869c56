// A copy; the transposing quad exchanges the texture coordinates.
#include "common.hlsl"

sampler2D s_Source : register(s0);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    return float4(tex2D(s_Source, uv).rg, 0.0, 0.0);
}
