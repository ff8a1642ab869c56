// A whole tile lit by one light: SPOTL a spot light (c26), PROJL a
// projected texture (s14), STEXTURE the tile's supertexture (s1).
#include "common.hlsl"

float4 g_TerrLightColor[1] : register(c22);
#if defined(SPOTL) && SPOTL
float4 g_TerrLightSpot[1] : register(c26);
#endif
sampler2D s_TerrSuper : register(s1);
#if defined(PROJL) && PROJL
sampler2D s_TerrProjected : register(s14);
#endif

float4 main(float4 uv : TEXCOORD0, float4 light : TEXCOORD1) : COLOR0
{
    float3 color = g_TerrLightColor[0].rgb * saturate(1.0 - dot(light.xyz, light.xyz));
#ifdef STEXTURE
    color *= tex2D(s_TerrSuper, uv.xy).rgb;
#endif
#if defined(SPOTL) && SPOTL
    color *= saturate(dot(normalize(light.xyz), -g_TerrLightSpot[0].xyz) * g_TerrLightSpot[0].w + g_TerrLightColor[0].w);
#endif
#if defined(PROJL) && PROJL
    color *= tex2D(s_TerrProjected, uv.zw).rgb;
#endif
    return float4(color, 1.0);
}
