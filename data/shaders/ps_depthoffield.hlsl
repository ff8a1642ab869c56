// Depth of field. The colour on s0, the linear depth on s1: c0 the focal
// distance and the lengths of the blur change behind and before it, c1 the
// clamp rectangle (u min, v min, u max, v max), taps from c2 (x, y the
// offset). LOW gathers four taps, otherwise twelve. SIMPLE blends the
// blurred copy on s2 with the sharp colour by the distance from the focus.
// CLAMPUV keeps the taps inside the rectangle.
#include "common.hlsl"

#ifdef LOW
#define TAPS 4
#else
#define TAPS 12
#endif

float4 g_Focus : register(c0);
float4 g_ClampRect : register(c1);
float4 g_Taps[TAPS] : register(c2);
sampler2D s_Color : register(s0);
sampler2D s_Depth : register(s1);
sampler2D s_Blurred : register(s2);

float Blur(float depth)
{
    const float d = depth - g_Focus.x;
    return saturate(d > 0.0 ? d * g_Focus.y : -d * g_Focus.z);
}

float2 Clamp(float2 uv)
{
#ifdef CLAMPUV
    return clamp(uv, g_ClampRect.xy, g_ClampRect.zw);
#else
    return uv;
#endif
}

#ifdef SIMPLE
float4 main(float2 uv : TEXCOORD0, float2 uvBlurred : TEXCOORD1) : COLOR0
{
    const float4 sharp = tex2D(s_Color, Clamp(uv));
    const float4 blurred = tex2D(s_Blurred, uvBlurred);
    return lerp(sharp, blurred, Blur(tex2D(s_Depth, Clamp(uv)).r));
}
#else
float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    const float blur = Blur(tex2D(s_Depth, Clamp(uv)).r);
    float4 sum = tex2D(s_Color, Clamp(uv));
    for (int i = 0; i < TAPS; ++i)
        sum += tex2D(s_Color, Clamp(uv + g_Taps[i].xy * blur));
    return sum / (TAPS + 1);
}
#endif
