// The full-screen quads of the ocean's Fourier passes: the position is in
// clip space already; the texture coordinate moves by half a texel (c70.xy,
// the texel size) so that each pixel reads the texel it covers.
#include "common.hlsl"

float4 g_TexelSize : register(c70);

struct Output {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

Output main(float3 position : POSITION, float2 uv : TEXCOORD0)
{
    Output o;
    o.position = float4(position.xy - float2(g_TexelSize.x, -g_TexelSize.y), 0.0, 1.0);
    o.uv = uv;
    return o;
}
