// The sea's surface: the wave height map (s0) and the detail and static
// normal maps (s11, s10) give the normal; reflection (s1: the reflection
// target with c27 under RREFL, else the environment cube), refraction of
// the scene copy (s2) by depth (s8), foam (s3), the ground (s4), shadow
// (s5, c1), noise (s6) and caustics (s12, OPT1) are mixed with the colours
// of coast and deep water (c13, c14) and lit by the sun (c5, c6, c16, c17).
// TERRAIN: the terrain height (s9, c23; OPT1) blends the sea into the
// coast. STEREO: the stereo offset (s13). SHOWDEPTH: the water depth only.
#include "common.hlsl"

float4 g_ShadowParams : register(c1);
float4 g_Depth : register(c3);
float4 g_Sun : register(c5);
float4 g_Specular : register(c6);
float4 g_ReflectionTint : register(c7);
float4 g_Light : register(c8);
float4 g_FoamColor : register(c10);
float4 g_FoamParams : register(c11);
float4 g_FoamCoast : register(c12);
float4 g_ColorCoast : register(c13);
float4 g_ColorDeep : register(c14);
float4 g_Refract : register(c15);
float4 g_Ambient : register(c16);
float4 g_Diffuse : register(c17);
float4 g_SmallWaves : register(c18);
float4 g_Surface : register(c19);
float4 g_Eye : register(c20);
float4 g_SunOverZ : register(c21);
float4 g_Sky : register(c22);
float4 g_TerrainHeight : register(c23);
float4 g_FoamTex : register(c24);
float4 g_FoamTime : register(c25);
float4 g_ViewToTexture : register(c27);
sampler2D s_Waves : register(s0);
#if defined(RREFL) && RREFL
sampler2D s_Reflection : register(s1);
#else
samplerCUBE s_Reflection : register(s1);
#endif
sampler2D s_Scene : register(s2);
sampler2D s_Foam : register(s3);
sampler2D s_Ground : register(s4);
sampler2D s_Shadow : register(s5);
sampler2D s_Noise : register(s6);
sampler2D s_SceneDepth : register(s8);
sampler2D s_Terrain : register(s9);
sampler2D s_StatNormal : register(s10);
sampler2D s_Detail : register(s11);
sampler2D s_Caustic : register(s12);
sampler2D s_Stereo : register(s13);

float4 main(float4 world : TEXCOORD0, float4 uv : TEXCOORD1, float4 fog : TEXCOORD2, float2 vpos : VPOS) : COLOR0
{
    float2 screen = vpos;
#if defined(STEREO) && STEREO
    screen.x += tex2D(s_Stereo, float2(0.0625, 0.5)).x;
#endif
    float depth = tex2D(s_SceneDepth, screen).r * g_Depth.w - world.w;
#if defined(SHOWDEPTH)
    return float4(saturate(depth * g_Depth.x).xxx, 1.0);
#else
    float3 n = normalize(float3((tex2D(s_Detail, uv.xy).ag * 2.0 - 1.0) * g_SmallWaves.x, 1.0));
    float3 view = normalize(g_Eye.xyz - world.xyz);
#if defined(RREFL) && RREFL
    float3 reflection = tex2D(s_Reflection, screen * g_ViewToTexture.xy + g_ViewToTexture.zw + n.xy * g_Depth.y).rgb;
#else
    float3 reflection = texCUBE(s_Reflection, reflect(-view, n)).rgb;
#endif
    float3 refraction = tex2D(s_Scene, screen + n.xy * g_Refract.y).rgb;
    float deep = saturate(depth * g_Refract.w);
    float3 water = lerp(g_ColorCoast.rgb, g_ColorDeep.rgb, deep);
    float fresnel = saturate(g_Surface.z + pow(1.0 - saturate(dot(view, n)), 5.0));
    float3 color = lerp(lerp(refraction, water, deep), reflection * g_ReflectionTint.rgb, fresnel);
    color += g_Specular.rgb * pow(saturate(dot(reflect(-view, n), -g_Sun.xyz)), g_Specular.w);
    float foam = tex2D(s_Foam, uv.xy * g_FoamParams.x).a + g_FoamParams.y;
#if defined(OPT1)
    color += tex2D(s_Caustic, uv.xy * g_FoamTex.x + g_FoamTime.xy).rgb * g_Surface.y * (1.0 - deep);
#endif
#if defined(TERRAIN) && TERRAIN && defined(OPT1)
    deep *= saturate((g_TerrainHeight.x - tex2D(s_Terrain, uv.zw).r) * g_TerrainHeight.y);
#endif
    color = lerp(color, g_FoamColor.rgb, saturate(foam * g_FoamColor.w));
    return float4(lerp(color, fog.rgb, fog.a), 1.0);
#endif
}
