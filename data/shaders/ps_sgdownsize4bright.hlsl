// The bright pass of smart gamma's bloom: the average of 2 x 2 texels
// (offsets two to a register from c0) with what lies below the bright-pass
// threshold taken away: c7 = (1 / (1 - b), -b / (1 - b)). The exposure of
// c5 and c6 brings the image to the displayed range first. CLAMP keeps each
// tap inside the rectangle of c8 (u max, v max, u min, v min).
#include "common.hlsl"

float4 g_Offsets[2] : register(c0);
float4 g_Exposure : register(c5);
float4 g_Aperture : register(c6);
float4 g_BrightPass : register(c7);
float4 g_ClampRect : register(c8);
sampler2D s_Image : register(s0);

float4 Tap(float2 uv)
{
#ifdef CLAMP
    uv = clamp(uv, g_ClampRect.zw, g_ClampRect.xy);
#endif
    return tex2D(s_Image, uv);
}

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 sum = Tap(uv + g_Offsets[0].xy) + Tap(uv + g_Offsets[0].zw) + Tap(uv + g_Offsets[1].xy) +
                 Tap(uv + g_Offsets[1].zw);
    float3 color = sum.rgb * 0.25;
    color = (1.0 - exp(-g_Aperture.y * color)) * g_Aperture.x * g_Aperture.z;
    const float peak = max(color.r, max(color.g, color.b));
    const float weight = saturate(peak * g_BrightPass.x + g_BrightPass.y);
    return float4(color * weight * g_Aperture.w, 1.0);
}
