// Gaussian blurs. MASK: five taps each side (weights in c3, the step in
// c5), keeping the alpha of the centre texel. Otherwise nine taps whose
// offsets and weights come from c0-c8 as (u offset, v offset, 0, weight);
// CLAMP keeps each tap inside the rectangle of c10 (u max, v max, u min,
// v min).
#include "common.hlsl"

sampler2D s_Source : register(s0);

#ifdef MASK
float4 g_BlurWeights[2] : register(c3);
float4 g_BlurStep : register(c5);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    const float4 centre = tex2D(s_Source, uv);
    float4 sum = centre * g_BlurWeights[0].x;
    sum += (tex2D(s_Source, uv + g_BlurStep.xy) + tex2D(s_Source, uv - g_BlurStep.xy)) * g_BlurWeights[0].y;
    sum += (tex2D(s_Source, uv + 2.0 * g_BlurStep.xy) + tex2D(s_Source, uv - 2.0 * g_BlurStep.xy)) * g_BlurWeights[0].z;
    sum += (tex2D(s_Source, uv + 3.0 * g_BlurStep.xy) + tex2D(s_Source, uv - 3.0 * g_BlurStep.xy)) * g_BlurWeights[0].w;
    sum += (tex2D(s_Source, uv + 4.0 * g_BlurStep.xy) + tex2D(s_Source, uv - 4.0 * g_BlurStep.xy)) * g_BlurWeights[1].x;
    sum.a = centre.a;
    return sum;
}
#else
float4 g_Taps[9] : register(c0);
float4 g_ClampRect : register(c10);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 sum = 0.0;
    for (int k = 0; k < 9; ++k) {
        float2 at = uv + g_Taps[k].xy;
#ifdef CLAMP
        at = clamp(at, g_ClampRect.zw, g_ClampRect.xy);
#endif
        sum += tex2D(s_Source, at) * g_Taps[k].w;
    }
    return sum;
}
#endif
