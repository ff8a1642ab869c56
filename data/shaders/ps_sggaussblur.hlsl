// A Gaussian blur of five taps each side (weights in c3, the step in c4);
// MASK keeps the alpha of the centre texel.
#include "common.hlsl"

float4 g_BlurWeights[2] : register(c3);
float4 g_BlurStep : register(c5);
sampler2D s_Source : register(s0);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    const float4 centre = tex2D(s_Source, uv);
    float4 sum = centre * g_BlurWeights[0].x;
    sum += (tex2D(s_Source, uv + g_BlurStep.xy) + tex2D(s_Source, uv - g_BlurStep.xy)) * g_BlurWeights[0].y;
    sum += (tex2D(s_Source, uv + 2.0 * g_BlurStep.xy) + tex2D(s_Source, uv - 2.0 * g_BlurStep.xy)) * g_BlurWeights[0].z;
    sum += (tex2D(s_Source, uv + 3.0 * g_BlurStep.xy) + tex2D(s_Source, uv - 3.0 * g_BlurStep.xy)) * g_BlurWeights[0].w;
    sum += (tex2D(s_Source, uv + 4.0 * g_BlurStep.xy) + tex2D(s_Source, uv - 4.0 * g_BlurStep.xy)) * g_BlurWeights[1].x;
#ifdef MASK
    sum.a = centre.a;
#endif
    return sum;
}
