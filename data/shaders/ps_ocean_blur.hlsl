// A blur of the ocean's height map, horizontal or (VERT) vertical; the
// simulation asks the shader cache for it, no pass draws with it yet.
#include "common.hlsl"

float4 g_Texel : register(c0);
sampler2D s_Source : register(s0);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
#if defined(VERT)
    float2 step = float2(0.0, g_Texel.y);
#else
    float2 step = float2(g_Texel.x, 0.0);
#endif
    return (tex2D(s_Source, uv - step) + 2.0 * tex2D(s_Source, uv) + tex2D(s_Source, uv + step)) * 0.25;
}
