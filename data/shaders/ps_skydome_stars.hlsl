// A star sprite (sampler 0) in its colour, scaled by c0.
#include "common.hlsl"

float4 g_Stars : register(c0);
sampler2D s_Star : register(s0);

float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(s_Star, uv) * color * g_Stars;
}
