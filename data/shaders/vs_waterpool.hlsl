// Water pools: the fog block c0-c3, the texture-coordinate matrix c6-c9
// (b0), the object's ambient-light direction c12, projection c16-c19, view
// c20-c22, the terrain shadow c24 with its map on vertex sampler 3, the eye
// c31, the object's rows c32-c34, the movement c70 (x, y: offset; z, w:
// half a texel of the terrain's height map), the texture scales c71 (w:
// the wave time), depth c81 (near, far, far - near, far / range).
// TERRAIN: c72 maps world x and y into the terrain's height map.
// LIGHT: the light position c73 (w: 1 / radius). OPT0 / OPT1: the level.
// TC2: a second texture-coordinate set.
#include "common.hlsl"

float4 g_Fog[4] : register(c0);
float4 g_TexMatrix[4] : register(c6);
float4 g_AmbientDir : register(c12);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_TerrainShadow : register(c24);
float4 g_Eye : register(c31);
float3x4 g_World : register(c32);
float4 g_Move : register(c70);
float4 g_Scales : register(c71);
float4 g_Terrain : register(c72);
float4 g_Light : register(c73);
float4 g_Depth : register(c81);
bool g_HasTexMatrix : register(b0);
sampler2D s_TerrainShadow : register(s3);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 uv2 : TEXCOORD1;
    float4 world : TEXCOORD2;
    float4 screen : TEXCOORD3;
    float4 fog : TEXCOORD4;
#if defined(LIGHT)
    float4 light : TEXCOORD5;
#endif
};

Out main(float3 position : POSITION, float4 weights : BLENDWEIGHT, float4 indices : BLENDINDICES,
         float4 normal : NORMAL, float2 uv : TEXCOORD0
#if defined(TC2) && TC2
         , float2 uv1 : TEXCOORD1
#endif
         )
{
    Out o;
    float3 world = mul(g_World, float4(position, 1.0));
    float4 clip = mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
    o.position = clip;
    float2 tc = uv;
    if (g_HasTexMatrix)
        tc = float2(dot(float4(uv, 1, 0), g_TexMatrix[0]), dot(float4(uv, 1, 0), g_TexMatrix[1]));
    o.uv = float4(tc * g_Scales.x + g_Move.xy, tc * g_Scales.y);
    o.uv2 = float4(tc * g_Scales.z, g_Scales.w, 0.0);
#if defined(TC2) && TC2
    o.uv2.w = uv1.x;
#endif
    o.world = float4(world - g_Eye.xyz, clip.w / g_Depth.y);
#if defined(TERRAIN)
    o.world.xy = (world.xy - g_Terrain.xy) * g_Terrain.zw + g_Move.zw;
#endif
    o.screen = float4(clip.xy * float2(0.5, -0.5) + 0.5 * clip.w, clip.zw);
    o.fog = float4(g_Fog[0].rgb, g_Fog[1].w);
#if defined(LIGHT)
    o.light = float4((g_Light.xyz - world) * g_Light.w, 1.0);
#endif
    return o;
}
