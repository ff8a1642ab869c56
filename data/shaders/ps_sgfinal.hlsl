// Smart gamma's final image: the scene (stage 0, point or, with lens
// distortion, linear; stage 2 linear; stage 3 point) with the bloom (stage
// 1) through the tone curve of the aperture, then colour grading, vignette,
// chromatic aberration, lens distortion and FXAA.
//   c0 (desaturation, original multiplier, bleach bypass, screen addition)
//   c1 (2 x colourise, vignette); c2 0.5 - shadows; c3 1.5 - midtones;
//   c4 1 / (1.5 - highlights)
//   c5 (enlarge min, enlarge max, mean brightness, chroma)
//   c6 (1 / (1 - e^-a), a, distortion x scale, scale)
//   c7 ((1 + overbright)^4, -1 / dark areas, bloom multiplier, distortion)
//   c8-c11 FXAA neighbour offsets; c12-c17 the distortion rectangles
//   b0 chroma, b1 vignette, b2 lens distortion
// NOHDR leaves the exposure out, NOBLOOM the bloom; DORIG, DBLOOM and
// DAPERT show the scene, the bloom or the aperture alone; FXAA and FXAAFULL
// anti-alias.
#include "common.hlsl"

float4 g_Grade[5] : register(c0);
float4 g_Exposure : register(c5);
float4 g_Aperture : register(c6);
float4 g_Bloom : register(c7);
float4 g_Neighbours[4] : register(c8);
float4 g_Lens[6] : register(c12);
bool b_Chroma : register(b0);
bool b_Vignette : register(b1);
bool b_Lens : register(b2);
sampler2D s_Scene : register(s0);
sampler2D s_BloomImage : register(s1);
sampler2D s_SceneLinear : register(s2);
sampler2D s_ScenePoint : register(s3);

static const float3 LUMINANCE = float3(0.299, 0.587, 0.114);

float2 Distort(float2 uv, float4 toUnit, float4 fromUnit)
{
    float2 p = uv * toUnit.xy - toUnit.zw - 0.5;
    const float r2 = dot(p, p);
    p *= (1.0 + g_Aperture.z * r2) * g_Aperture.w;
    return (p + 0.5) * fromUnit.xy + fromUnit.zw;
}

float4 main(float2 uv : TEXCOORD0, float2 uvBloom : TEXCOORD1) : COLOR0
{
    if (b_Lens) {
        uv = Distort(uv, g_Lens[0], g_Lens[1]);
        uvBloom = Distort(uvBloom, float4(1.0 / g_Lens[3].xy, g_Lens[3].zw / g_Lens[3].xy), g_Lens[4]);
    }
    float3 color = tex2D(s_Scene, uv).rgb;
#if defined(FXAA) || defined(FXAAFULL)
    const float n = dot(tex2D(s_ScenePoint, uv + g_Neighbours[3].xy).rgb, LUMINANCE);
    const float s = dot(tex2D(s_ScenePoint, uv + g_Neighbours[3].zw).rgb, LUMINANCE);
    const float w = dot(tex2D(s_ScenePoint, uv + g_Neighbours[2].xy).rgb, LUMINANCE);
    const float e = dot(tex2D(s_ScenePoint, uv + g_Neighbours[2].zw).rgb, LUMINANCE);
    const float edge = saturate((abs(n + s - 2.0 * dot(color, LUMINANCE)) + abs(e + w - 2.0 * dot(color, LUMINANCE))) * 4.0);
    const float2 along = abs(n - s) > abs(e - w) ? g_Neighbours[2].zw : g_Neighbours[3].zw;
#ifdef FXAAFULL
    const float reach = 2.0;
#else
    const float reach = 1.0;
#endif
    color = lerp(color, 0.5 * (tex2D(s_SceneLinear, uv + along * reach).rgb + tex2D(s_SceneLinear, uv - along * reach).rgb), edge);
#endif
    if (b_Chroma)
        color.r = lerp(color.r, tex2D(s_SceneLinear, uv + g_Neighbours[2].zw * 2.0).r, g_Exposure.w);
    color *= g_Grade[0].y;
#ifndef NOHDR
    const float mean = g_Exposure.z;
    color = (1.0 - exp(-g_Aperture.y * color)) * g_Aperture.x;
    color = mean + (color - mean) * lerp(g_Exposure.x, g_Exposure.y, step(mean, dot(color, LUMINANCE)));
#endif
#ifndef NOBLOOM
    const float3 bloom = tex2D(s_BloomImage, uvBloom).rgb * g_Bloom.z * g_Bloom.x;
    const float dark = saturate(1.0 + dot(color, LUMINANCE) * g_Bloom.y);
    color += bloom * dark;
#endif
    const float grey = dot(color, LUMINANCE);
    color = lerp(float3(grey, grey, grey), color, g_Grade[0].x);
    color = saturate(color * g_Grade[1].rgb);
    color = saturate(color + g_Grade[2].rgb * (1.0 - color) * (1.0 - color));
    color = pow(color, g_Grade[3].rgb);
    color = saturate(color * g_Grade[4].rgb);
    const float3 bleach = grey < 0.5 ? 2.0 * grey * color : 1.0 - 2.0 * (1.0 - grey) * (1.0 - color);
    color = lerp(color, bleach, g_Grade[0].z) + g_Grade[0].w;
    if (b_Vignette) {
        const float2 d = uv - 0.5;
        color *= lerp(1.0, saturate(1.0 - dot(d, d) * 2.0), 1.0 - g_Grade[1].w);
    }
#if defined(DORIG)
    color = tex2D(s_Scene, uv).rgb;
#elif defined(DBLOOM)
    color = tex2D(s_BloomImage, uvBloom).rgb;
#elif defined(DAPERT)
    color = g_Aperture.yyy / 4.0;
#endif
    return float4(color, 1.0);
}
