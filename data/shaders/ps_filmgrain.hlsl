// Film grain: noise from the tiling texture on stage 1, moved by the offset
// of c1 (texel size in xy, offset in zw) and scaled by the grain size,
// weighted by a strength that runs from the black pixels' to the white
// pixels' value. c2: intensity, sharpness, grain size - 1; c3: the
// strength's difference and base. USE_SHARPNESS shapes the noise by the
// sharpness; MONOCHROMATIC takes grey noise; SIMPLE only outputs the noise
// with the blend weight in alpha, else the picture of stage 0 is grained.
#include "common.hlsl"

float4 g_Noise : register(c1);
float4 g_Grain : register(c2);
float4 g_Strength : register(c3);
sampler2D s_Image : register(s0);
sampler2D s_Noise : register(s1);

static const float3 LUMINANCE = float3(0.299, 0.587, 0.114);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    const float2 noiseUV = uv / (1.0 + g_Grain.z) + g_Noise.zw;
    float3 noise = tex2D(s_Noise, noiseUV).rgb * 2.0 - 1.0;
#ifdef MONOCHROMATIC
    noise = noise.rrr;
#endif
#ifdef USE_SHARPNESS
    noise = sign(noise) * pow(abs(noise), g_Grain.y);
#endif
#ifdef SIMPLE
    return float4(noise * 0.5 + 0.5, g_Grain.x);
#else
    const float4 image = tex2D(s_Image, uv);
    const float strength = g_Strength.y + g_Strength.x * dot(image.rgb, LUMINANCE);
    return float4(image.rgb + noise * g_Grain.x * strength, image.a);
#endif
}
