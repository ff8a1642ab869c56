// The underwater view: the scene copy (s1) tinted by the sea's coast and
// deep colours (c10, c9) by depth (s2, c7), with caustics (s3), the ground
// texture (s4) and detail normals (s5) moving with the wave phase c12 and
// the sun c11 (direction over its height, 1 / depth, time). c4 height
// terms, c5 the eye, c6 the sky light, c8 the world box mapping. CLAMP:
// the viewport is part of the target, texture coordinates stay inside its
// pixel centres c13.
#include "common.hlsl"

float4 g_Rays[4] : register(c0);
float4 g_Heights : register(c4);
float4 g_Eye : register(c5);
float4 g_SkyLight : register(c6);
float4 g_DepthTerms : register(c7);
float4 g_WorldBox : register(c8);
float4 g_Deep : register(c9);
float4 g_Coast : register(c10);
float4 g_Sun : register(c11);
float4 g_Waves : register(c12);
float4 g_Pixels : register(c13);
sampler2D s_Height : register(s0);
sampler2D s_Scene : register(s1);
sampler2D s_Depth : register(s2);
sampler2D s_Caustic : register(s3);
sampler2D s_Ground : register(s4);
sampler2D s_Detail : register(s5);

float4 main(float2 uv : TEXCOORD0, float3 ray : TEXCOORD1) : COLOR0
{
#if defined(CLAMP)
    uv = clamp(uv, g_Pixels.xy, g_Pixels.zw);
#endif
    float depth = tex2D(s_Depth, uv).r * g_DepthTerms.y;
    float3 ground = g_Eye.xyz + ray * depth;
    float2 box = (ground.xy - g_WorldBox.xy) * g_WorldBox.zw;
    float caustic = tex2D(s_Caustic, ground.xy * g_Sun.z + g_Sun.xy * g_Waves.x).r;
    float fade = saturate(exp(g_DepthTerms.x * depth) * g_DepthTerms.z * g_DepthTerms.w);
    float3 water = lerp(g_Deep.rgb, g_Coast.rgb, fade) + g_SkyLight.rgb;
    float3 scene = tex2D(s_Scene, uv).rgb * (1.0 + caustic * g_Heights.x * 0.01);
    scene *= tex2D(s_Ground, box * g_Coast.w).rgb * g_Deep.w + (1.0 - g_Deep.w);
    return float4(lerp(water, scene, fade), 1.0);
}
