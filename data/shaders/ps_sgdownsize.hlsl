// Down-sizes an image: the average of SAMP x SAMP taps around the pixel,
// whose texel offsets come two to a register from c2 (x, y and z, w).
// CLAMP keeps each tap inside the rectangle of c0 (u max, v max, u min,
// v min). COL passes the average colour on, COLLUM puts its luminance in
// alpha, AVG and AVGLUM the same for the log-average of the luminance.
#include "common.hlsl"

#ifndef SAMP
#define SAMP 1
#endif
#define TAPS (SAMP * SAMP)

float4 g_ClampRect : register(c0);
float4 g_Offsets[(TAPS + 1) / 2] : register(c2);
sampler2D s_Source : register(s0);

static const float3 LUMINANCE = float3(0.299, 0.587, 0.114);

float4 Tap(float2 uv)
{
#ifdef CLAMP
    uv = clamp(uv, g_ClampRect.zw, g_ClampRect.xy);
#endif
    return tex2D(s_Source, uv);
}

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 sum = 0.0;
    float logSum = 0.0;
    for (int i = 0; i < TAPS; ++i) {
        const float4 pair = g_Offsets[i / 2];
        const float4 c = Tap(uv + ((i % 2) == 0 ? pair.xy : pair.zw));
        sum += c;
        logSum += log(dot(c.rgb, LUMINANCE) + 0.0001);
    }
    float4 color = sum / TAPS;
#if defined(COLLUM)
    color.a = dot(color.rgb, LUMINANCE);
#elif defined(AVG)
    color = exp(logSum / TAPS);
#elif defined(AVGLUM)
    color.a = exp(logSum / TAPS);
#endif
    return color;
}
