// The blur of the ambient occlusion and its final multiply. The blur steps
// read the occlusion on s1 and the depth on s0: nine taps along VERT (or
// across), c0 the step (x, y) and the depth scale; with DEPTH the taps are
// weighted by their depth difference (c3 maps it to a weight); CLAMP keeps
// the taps inside the rectangle of c4. FINAL passes the occlusion on to be
// multiplied into the scene; DEBUG shows it instead.
#include "common.hlsl"

float4 g_Step : register(c0);
float4 g_Bilateral : register(c3);
float4 g_ClampRect : register(c4);
sampler2D s_Depth : register(s0);
sampler2D s_Occlusion : register(s1);

#if defined(FINAL) || defined(DEBUG)
float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    const float occlusion = tex2D(s_Occlusion, uv).r;
#ifdef DEBUG
    return float4(occlusion, occlusion, occlusion, 1.0);
#else
    return occlusion;
#endif
}
#else
float4 main(float4 uv : TEXCOORD0) : COLOR0
{
#ifdef VERT
    const float2 step = float2(0.0, g_Step.y);
#else
    const float2 step = float2(g_Step.x, 0.0);
#endif
    const float centre = tex2D(s_Depth, uv.zw).r * g_Step.z;
    float sum = 0.0;
    float weights = 0.0;
    for (int k = -4; k <= 4; ++k) {
        float2 at = uv.xy + step * k;
#ifdef CLAMP
        at = clamp(at, g_ClampRect.zw, g_ClampRect.xy);
#endif
        float weight = 1.0;
#ifdef DEPTH
        const float other = tex2D(s_Depth, uv.zw + step * k).r * g_Step.w;
        weight = saturate(abs(other - centre) * g_Bilateral.x + g_Bilateral.y);
#endif
        sum += tex2D(s_Occlusion, at).r * weight;
        weights += weight;
    }
    return sum / max(weights, 0.0001);
}
#endif
