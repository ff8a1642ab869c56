// Spreads the bright areas of the bloom: the brightest of 3 x 3 texels
// whose offsets come two to a register from c2. CLAMP keeps each tap inside
// the rectangle of c0 (u max, v max, u min, v min).
#include "common.hlsl"

float4 g_ClampRect : register(c0);
float4 g_Offsets[5] : register(c2);
sampler2D s_Source : register(s0);

float4 Tap(float2 uv)
{
#ifdef CLAMP
    uv = clamp(uv, g_ClampRect.zw, g_ClampRect.xy);
#endif
    return tex2D(s_Source, uv);
}

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 brightest = 0.0;
    for (int i = 0; i < 9; ++i) {
        const float4 pair = g_Offsets[i / 2];
        brightest = max(brightest, Tap(uv + ((i % 2) == 0 ? pair.xy : pair.zw)));
    }
    return brightest;
}
